#pragma once
// The one modal message box of the program: a picture for the kind, the text, and either an
// OK button or a yes/no pair.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QScrollArea;

enum class IMsgType { Error, Warning, Information };
enum class IMsgButton { Ok, YesNo };

class TAMessageDlgForm : public QDialog {
    Q_OBJECT
public:
    explicit TAMessageDlgForm(QWidget* parent = nullptr);
    void prepare(const QString& msg, IMsgType type, IMsgButton button);
    // The text as the caller gave it, before line breaks were normalised for the label.
    QString message() const { return m_message; }

    QLabel* ErrorImage = nullptr;
    QLabel* WarningImage = nullptr;
    QLabel* InformationImage = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* bitbtn1 = nullptr; // cancel button: "خیر" or "تاييد", closes with No
    QPushButton* bitbtn2 = nullptr; // default button: "بلي", closes with Yes

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QScrollArea* m_textArea = nullptr;
    QString m_message;
};

namespace TLib {
// Shows msg modally; true only when the user chose yes.
bool Message(const QString& msg, IMsgType msgType, IMsgButton msgButton);
}

namespace Quillon {
// A carriage return alone, or CR LF, becomes a line feed so the label breaks the line there.
QString NormalizeLineBreaks(const QString& text);
}
