#pragma once
// Helpers shared by the test executables: answering modal dialogs, a temporary settings home,
// locale pinning, waiting for background threads.
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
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
    const QList<AnsweredDialog>& answered() const { return answered_; }
    QStringList texts() const;
    int unexpected() const { return unexpected_; }
    bool idle() const { return pending_.empty(); }

private:
    void poll();
    struct Pending {
        QString how;
        std::function<void(QWidget*)> inspect;
    };
    QTimer timer_;
    std::deque<Pending> pending_;
    QList<AnsweredDialog> answered_;
    QSet<QWidget*> handled_;
    QPointer<QWidget> waitingDialog_;
    int waitedTicks_ = 0;
    int unexpected_ = 0;
};

// Points the per-user settings (QSettings user scope) at a fresh temporary folder.
class TempSettingsHome {
public:
    TempSettingsHome();
    ~TempSettingsHome();
    QString path() const { return dir_.path(); }
    // The settings file the program writes (Nurvexa/Halvora.conf below the folder).
    QString settingsFile() const;

private:
    QTemporaryDir dir_;
};

// Sets the default locale (and the date separator derived from it) for one scope.
class LocalePin {
public:
    explicit LocalePin(const QLocale& locale);
    ~LocalePin();

private:
    QLocale saved_;
};

// Folder for files tests write (screens, logs): $QUILLON_TEST_OUTPUT/<sub>, created.
QString OutputDir(const QString& sub);

// The message of the QuillonError that call throws; "<no error>" when it throws none.
QString FailureOf(const std::function<void()>& call);

// Waits (processing events) until pred holds or timeoutMs passes; returns pred().
bool WaitFor(const std::function<bool()>& pred, int timeoutMs = 10000);

} // namespace QuillonTest
