#pragma once
// The application object: Qt does not carry exceptions through its event loop, so the last net
// catches whatever a handler let escape and shows it in the error report.
#include <QApplication>

namespace Quillon {

class QuillonApplication : public QApplication {
    Q_OBJECT
public:
    QuillonApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace Quillon
