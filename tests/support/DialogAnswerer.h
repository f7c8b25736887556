#pragma once
// Answers the program's modal dialogs from a test, as a person at the keyboard would.
#include "DialogAnswerer.h"
#include "TestSupport.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

namespace QuillonTest {

// One dialog that the answerer handled.
struct AnsweredDialog {
    QString text;      // the message shown (message dialog: Label1; message box: its text)
    QString message;   // the message dialog's text as the program gave it (line breaks unchanged)
    QString kind;      // "Error", "Warning", "Information" or "" for other dialogs
    QString title;     // window title
    QStringList buttons; // captions of the visible buttons
};

// Answers modal dialogs as they open, in order. Each answer is a button's objectName
// ("bitbtn1", "bitbtn2"), a button caption, or one of "Enter", "Esc", "Close" (the system's
// close key). A dialog that opens when no answer is queued is answered with "Esc" after
// a while and recorded as unexpected, so a test never hangs.
class DialogAnswerer : public QObject {
    Q_OBJECT
public:
    DialogAnswerer();
    ~DialogAnswerer() override;
    DialogAnswerer& answer(const QString& how);
    // Runs inspect on the dialog before answering it (for example to render it to PNG).
    DialogAnswerer& answer(const QString& how, std::function<void(QWidget*)> inspect);
    const QList<AnsweredDialog>& answered() const { return m_answered; }
    QStringList texts() const;
    int unexpected() const { return m_unexpected; }
    bool idle() const { return m_pending.empty(); }

private:
    void poll();
    struct Pending {
        QString how;
        std::function<void(QWidget*)> inspect;
    };
    QTimer m_timer;
    std::deque<Pending> m_pending;
    QList<AnsweredDialog> m_answered;
    QSet<QWidget*> m_handled;
    QPointer<QWidget> m_waitingDialog;
    int m_waitedTicks = 0;
    int m_unexpected = 0;
};

} // namespace QuillonTest
