#include "TestSupport.h"
#include "service/QuillonError.h"

#include "app/MessageDialog.h"
#include "calendar/SolarUtl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QTest>

namespace QuillonTest {

DialogAnswerer::DialogAnswerer()
{
    timer_.setInterval(20);
    connect(&timer_, &QTimer::timeout, this, &DialogAnswerer::poll);
    timer_.start();
}

DialogAnswerer::~DialogAnswerer() = default;

DialogAnswerer& DialogAnswerer::answer(const QString& how) { return answer(how, {}); }

DialogAnswerer& DialogAnswerer::answer(const QString& how, std::function<void(QWidget*)> inspect)
{
    pending_.push_back({how, std::move(inspect)});
    return *this;
}

QStringList DialogAnswerer::texts() const
{
    QStringList list;
    for (const AnsweredDialog& d : answered_)
        list << d.text;
    return list;
}

namespace {
AnsweredDialog describe(QWidget* dialog)
{
    AnsweredDialog d;
    d.title = dialog->windowTitle();
    if (auto* msg = qobject_cast<TAMessageDlgForm*>(dialog)) {
        d.text = msg->Label1->text();
        d.message = msg->message();
        d.kind = msg->ErrorImage->isVisibleTo(msg)         ? QStringLiteral("Error")
                 : msg->WarningImage->isVisibleTo(msg)     ? QStringLiteral("Warning")
                 : msg->InformationImage->isVisibleTo(msg) ? QStringLiteral("Information")
                                                           : QString();
    } else if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        d.text = box->text();
        d.kind = box->icon() == QMessageBox::Critical ? QStringLiteral("Error")
                 : box->icon() == QMessageBox::Warning ? QStringLiteral("Warning")
                 : box->icon() == QMessageBox::Information ? QStringLiteral("Information")
                                                           : QString();
    }
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(dialog))
            d.buttons << b->text();
    return d;
}

void act(QWidget* dialog, const QString& how)
{
    // Keys go to the dialog's own focus widget: the application's focus may still be in the
    // window below while the dialog is being activated.
    QWidget* keyTarget = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    if (how == QLatin1String("Esc")) {
        QTest::keyClick(keyTarget, Qt::Key_Escape);
    } else if (how == QLatin1String("Enter")) {
        QTest::keyClick(keyTarget, Qt::Key_Return);
    } else if (how == QLatin1String("Close")) {
        dialog->close();
    } else {
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
            if ((b->objectName() == how || b->text().remove(QLatin1Char('&')) == how) && b->isVisibleTo(dialog)) {
                b->click();
                return;
            }
        }
        qWarning("DialogAnswerer: no button '%s'; pressing Esc", qPrintable(how));
        QTest::keyClick(dialog, Qt::Key_Escape);
    }
}
} // namespace

void DialogAnswerer::poll()
{
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog || !dialog->isVisible() || handled_.contains(dialog))
        return;
    if (pending_.empty()) {
        // Give the test a moment to queue an answer, then free the program anyway.
        if (waitingDialog_ != dialog) {
            waitingDialog_ = dialog;
            waitedTicks_ = 0;
        }
        if (++waitedTicks_ < 100)
            return;
        ++unexpected_;
        answered_ << describe(dialog);
        qWarning("DialogAnswerer: unexpected dialog '%s'", qPrintable(answered_.last().text));
        handled_.insert(dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
        if (dialog->isVisible())
            dialog->close();
        return;
    }
    Pending next = std::move(pending_.front());
    pending_.pop_front();
    handled_.insert(dialog);
    connect(dialog, &QObject::destroyed, this, [this, dialog] { handled_.remove(dialog); });
    answered_ << describe(dialog);
    if (next.inspect)
        next.inspect(dialog);
    act(dialog, next.how);
}

namespace {
// On Windows the program's settings are the registry key HKCU\Software\Nurvexa\Halvora, which
// no path setting moves: a test home starts and ends without that key instead.
void clearRegistrySettings()
{
#ifdef Q_OS_WIN
    QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software\\Nurvexa"), QSettings::NativeFormat).remove(QStringLiteral("Halvora"));
#endif
}
} // namespace

TempSettingsHome::TempSettingsHome()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
    clearRegistrySettings();
}

TempSettingsHome::~TempSettingsHome() { clearRegistrySettings(); }

QString TempSettingsHome::settingsFile() const
{
    return dir_.path() + QStringLiteral("/Nurvexa/Halvora.conf");
}

LocalePin::LocalePin(const QLocale& locale) : saved_(QLocale())
{
    QLocale::setDefault(locale);
    SolarUtl::ResetDateSeparator();
}

LocalePin::~LocalePin()
{
    QLocale::setDefault(saved_);
    SolarUtl::ResetDateSeparator();
}

QString OutputDir(const QString& sub)
{
    QString base = qEnvironmentVariable("QUILLON_TEST_OUTPUT");
    if (base.isEmpty())
        base = QDir::tempPath() + QStringLiteral("/quillon-test-output");
    const QString path = base + QLatin1Char('/') + sub;
    QDir().mkpath(path);
    return path;
}

bool WaitFor(const std::function<bool()>& pred, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!pred() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qSleep(5);
    }
    return pred();
}

QString FailureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const QuillonError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

} // namespace QuillonTest
