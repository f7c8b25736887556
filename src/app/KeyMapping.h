#pragma once
// Every character typed into the main window (and so into any page) or into a message dialog
// passes this mapping: Persian yeh U+06CC becomes Arabic yeh U+064A and Persian kaf U+06A9
// becomes Arabic kaf U+0643. Key events cannot be edited in place, so the filter swallows the
// key and delivers a mapped one; input-method commits are mapped the same way.
#include <QObject>
#include <QString>

namespace Quillon {

QString MapTypedText(const QString& text);

class PersianKeyMapper : public QObject {
    Q_OBJECT
public:
    // Maps everything typed into root or any widget inside it.
    static void installOn(QWidget* root);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace Quillon
