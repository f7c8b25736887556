/*
 * Collects what goes into the support archive and runs the user's path to it. CollectDiagnostics
 * gathers the log files, the crash files (minidumps only on request), and two generated texts:
 * about.txt from AboutText and the settings without secrets. SaveDiagnosticsReport counts the
 * minidumps, asks for consent in DiagnosticsDialog, picks a path through the replaceable picker or
 * the save dialog, then writes the archive and reports the result. OfferCrashReportAtStart
 * compares the newest crash report with the one last recorded in the settings, so each crash is
 * offered at most once.
 */
#include "app/Diagnostics.h"
#include "app/CrashHandler.h"
#include "app/Logging.h"
#include "app/MessageDialog.h"
#include "app/widgets/ActionButton.h"
#include "core/SafeSave.h"
#include "service/BuildInfo.h"
#include "service/LogFile.h"
#include "service/UserSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimeZone>
#include <QVBoxLayout>

namespace Quillon {

namespace {

// Settings key holding the file name of the newest crash report already offered; it is passed to
// NewestUnseenCrashReport as the one seen.
const QString kCrashSeenKey = QStringLiteral("diagnostics/crashOffered");

// Function-local static, built on first use and empty by default; while empty,
// SaveDiagnosticsReport falls back to the real save dialog.
SavePathPicker& picker()
{
    static SavePathPicker current;
    return current;
}

// The first arg call fills %1 to %3 and the second fills %4 to %8, since each multi-argument arg
// takes a limited number of strings.
QString localeLine(const QString& label, const QLocale& locale)
{
    return QStringLiteral("%1: %2 (%3), decimal '%4', group '%5', date %6, time %7, %8\n")
        .arg(label, locale.name(), locale.nativeLanguageName())
        .arg(locale.decimalPoint(), locale.groupSeparator(), locale.dateFormat(QLocale::ShortFormat),
             locale.timeFormat(QLocale::ShortFormat),
             locale.textDirection() == Qt::RightToLeft ? QStringLiteral("right to left")
                                                       : QStringLiteral("left to right"));
}

// The consent dialog: what goes in, and the box for memory dumps.
class DiagnosticsDialog : public QDialog {
public:
    // dumpCount only decides whether the consent box is shown at all.
    DiagnosticsDialog(QWidget* parent, int dumpCount) : QDialog(parent)
    {
        setObjectName(QStringLiteral("DiagnosticsDialog"));
        setWindowTitle(QStringLiteral("ذخیره گزارش فنی"));
        setLayoutDirection(Qt::RightToLeft);
        auto* layout = new QVBoxLayout(this);
        auto* text = new QLabel(QStringLiteral("گزارش فنی برای پشتیبانی در یک فایل فشرده ذخیره می‌شود: گزارش‌های "
                                               "برنامه، "
                                               "نسخه برنامه، مشخصات سیستم و تنظیمات (بدون رمزها و کدها)."),
                                this);
        text->setObjectName(QStringLiteral("InfoLabel"));
        text->setWordWrap(true);
        layout->addWidget(text);
        DumpCheck = new QCheckBox(QStringLiteral("افزودن فایل حافظه خطا (ممکن است اطلاعات محرمانه در آن باشد)"), this);
        DumpCheck->setObjectName(QStringLiteral("DumpCheck"));
        // Unchecked by default, so memory dumps are left out unless the user ticks the box.
        DumpCheck->setChecked(false);
        DumpCheck->setVisible(dumpCount > 0);
        layout->addWidget(DumpCheck);
        auto* buttons = new QHBoxLayout;
        auto* save = new QPushButton(QStringLiteral("ذخیره"), this);
        save->setObjectName(QStringLiteral("bitbtn1"));
        save->setDefault(true);
        auto* cancel = new QPushButton(QStringLiteral("انصراف"), this);
        cancel->setObjectName(QStringLiteral("bitbtn2"));
        connect(save, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        buttons->addStretch();
        buttons->addWidget(save);
        buttons->addWidget(cancel);
        layout->addLayout(buttons);
    }
    // Read by SaveDiagnosticsReport once exec has returned Accepted.
    QCheckBox* DumpCheck = nullptr;
};

} // namespace

QString ReleaseText()
{
    // The build time is shown in UTC, so one build always shows the same date whatever the
    // computer's time zone.
    const QDateTime built = QDateTime::fromSecsSinceEpoch(BuildEpochSeconds(), QTimeZone::utc());
    return QStringLiteral("Quillon %1, build %2 (%3)")
        .arg(QStringLiteral(QUILLON_VERSION), TLib::getDateBuild(), built.toString(QStringLiteral("yyyy-MM-dd")));
}

// One "label: value" line per fact, returned as UTF-8 for about.txt; the system and program
// locales both appear because they can differ.
QByteArray AboutText()
{
    QString text;
    text += QStringLiteral("release: %1\n").arg(ReleaseText());
    text += QStringLiteral("build date: %1\n").arg(TLib::getDateBuild());
    text += QStringLiteral("system: %1 (%2 %3, %4)\n")
                .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
                     QSysInfo::currentCpuArchitecture());
    text +=
        QStringLiteral("Qt: %1 (built with %2)\n").arg(QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR));
    text += QStringLiteral("platform: %1\n").arg(QGuiApplication::platformName());
    text += QStringLiteral("written: %1\n").arg(QDateTime::currentDateTime().toString(Qt::ISODate));
    text += QStringLiteral("time zone: %1\n").arg(QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    text += localeLine(QStringLiteral("system locale"), QLocale::system());
    text += localeLine(QStringLiteral("program locale"), QLocale());
    text += QStringLiteral("interface languages: %1\n").arg(QLocale::system().uiLanguages().join(QStringLiteral(", ")));
    text += QStringLiteral("layout: %1\n")
                .arg(QApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("right to left")
                                                                        : QStringLiteral("left to right"));
    const QList<QScreen*> screens = QGuiApplication::screens();
    // Screens are numbered from 1 in the order Qt lists them, and the primary one is marked.
    for (int i = 0; i < screens.size(); ++i) {
        const QScreen* s = screens.at(i);
        text += QStringLiteral("screen %1: %2, %3x%4 at %5,%6, scale %7, %8 dpi%9\n")
                    .arg(i + 1)
                    .arg(s->name())
                    .arg(s->geometry().width())
                    .arg(s->geometry().height())
                    .arg(s->geometry().x())
                    .arg(s->geometry().y())
                    .arg(s->devicePixelRatio())
                    .arg(s->logicalDotsPerInch())
                    .arg(s == QGuiApplication::primaryScreen() ? QStringLiteral(", primary") : QString());
    }
    text += QStringLiteral("font: %1 %2pt\n").arg(QApplication::font().family()).arg(QApplication::font().pointSizeF());
    return text.toUtf8();
}

DiagnosticsContent CollectDiagnostics(bool withDumps)
{
    const QString folder = LogFolder();
    DiagnosticsContent content;
    content.logFiles = LogFiles(folder);
    content.crashFiles = CrashReportFiles(folder, withDumps);
    // The settings pass through SettingsWithoutSecrets before they become settings.txt.
    QSettings settings = OpenSettings();
    content.texts = {{QStringLiteral("about.txt"), AboutText()},
                     {QStringLiteral("settings.txt"), SettingsWithoutSecrets(settings)}};
    return content;
}

void SetDiagnosticsPathPicker(SavePathPicker replacement) { picker() = std::move(replacement); }

void SaveDiagnosticsReport(QWidget* parent)
{
    // Minidumps are the crash files beyond the text reports, so their count is the difference
    // between the two listings; for example, 7 files with dumps and 4 without means 3 dumps.
    const int dumps = int(CrashReportFiles(LogFolder(), true).size() - CrashReportFiles(LogFolder(), false).size());
    DiagnosticsDialog dialog(parent, dumps);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // When there are no dumps the box is hidden, so its state is ignored.
    const bool withDumps = dumps > 0 && dialog.DumpCheck->isChecked();

    // Falls back to the home folder when no Documents location is known; the time stamp runs to
    // the minute, so two saves in one minute suggest the same name.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString suggested =
        QDir(documents.isEmpty() ? QDir::homePath() : documents)
            .filePath(QStringLiteral("quillon-diagnostics-%1.zip")
                          .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmm"))));
    // A picker set through SetDiagnosticsPathPicker wins; otherwise the save dialog opens at the
    // suggested path.
    const SavePathPicker pick = picker() ? picker() : [parent](const QString& start) {
        return SaveDialogPath(parent, QStringLiteral("ذخیره گزارش فنی"), start, QStringLiteral("فایل فشرده (*.zip)"));
    };
    const QString path = ConfirmSavePath(pick, suggested, QStringLiteral(".zip"));
    // An empty path ends the command quietly, with no message.
    if (path.isEmpty())
        return;
    qCInfo(lcShell) << "diagnostics archive requested, memory dumps" << (withDumps ? "included" : "left out");
    // An empty failure text means the archive was written; any other text is shown to the user as
    // it stands, and only the path is logged.
    const QString failure = SaveDiagnosticsArchive(path, CollectDiagnostics(withDumps));
    if (!failure.isEmpty()) {
        qCWarning(lcErrors) << "diagnostics archive not saved:" << path;
        TLib::Message(failure, IMsgType::Error, IMsgButton::Ok);
        return;
    }
    TLib::Message(QStringLiteral("گزارش فنی در فایل «%1» ذخیره شد.").arg(ShownPath(path)),
                  IMsgType::Information, IMsgButton::Ok);
}

QString CrashNoticeText()
{
    return QStringLiteral("برنامه دفعه قبل به طور غیرمنتظره بسته شد.\nآیا گزارش فنی برای ارسال به پشتیبانی ذخیره شود؟");
}

bool OfferCrashReportAtStart(QWidget* parent)
{
    QSettings settings = OpenSettings();
    // The stored name is empty until the first offer, which makes any report count as unseen.
    const QString report = NewestUnseenCrashReport(LogFolder(), settings.value(kCrashSeenKey).toString());
    if (report.isEmpty())
        return false;
    // Marked first: a second crash while the question is open does not repeat it.
    WriteSettings({{kCrashSeenKey, report}});
    qCWarning(lcShell) << "the previous run ended in a crash:" << report;
    // The function returns true whether the user answers yes or no; only yes goes on to the save
    // dialog.
    if (TLib::Message(CrashNoticeText(), IMsgType::Warning, IMsgButton::YesNo))
        SaveDiagnosticsReport(parent);
    return true;
}

} // namespace Quillon
