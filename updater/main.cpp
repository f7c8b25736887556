// UpdateTools: started by Quillon when a later build is published. It first copies itself out
// of the program's folder and carries on from the copy (Windows does not let an installer
// replace the files of a running program). It then fetches the signed release manifest, checks
// it, downloads and verifies the installer, waits for Quillon to close, installs the release
// silently, checks the installed version and starts Quillon again. Whatever the end, the window
// says it, and a Quillon (the new one, or the previous one untouched) is started again.
#include "BuildConfig.h"
#include "InstallSystem.h"
#include "ReleaseDownload.h"
#include "ReleaseInstall.h"
#include "TrustedKeys.h"
#include "UpdaterConfig.h"
#include "UpdaterTexts.h"
#include "service/BuildInfo.h"
#include "service/HttpTransport.h"
#include "service/ShellOpen.h"
#include "service/UpdateRecord.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFont>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

using namespace Quillon;

constexpr auto kProduct = "Quillon";
constexpr auto kChannel = "stable";

constexpr auto kProgramDirOption = "--program-dir";
constexpr int kRestartAfterFailureMs = 8000;

// Copies what the updater needs to run (itself, and on Windows the libraries and plugin folders
// beside it) into a folder of the cache and returns the copy's program file; empty on failure.
QString copyOfUpdater(const QString& programDir)
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QString target = QDir(cache).filePath(QStringLiteral("updater-run"));
    // A copy left running from an earlier update keeps its folder: take another one then.
    if (QDir(target).exists() && !QDir(target).removeRecursively())
        target += QStringLiteral("-%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(target);
    const QDir from(programDir);
    QStringList files{QFileInfo(QCoreApplication::applicationFilePath()).fileName()};
#ifdef Q_OS_WIN
    files += from.entryList({QStringLiteral("*.dll")}, QDir::Files);
    for (const QString& sub : from.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (sub == QLatin1String("licences"))
            continue;
        QDir(target).mkpath(sub);
        for (const QString& f : QDir(from.filePath(sub)).entryList(QDir::Files))
            files << sub + QLatin1Char('/') + f;
    }
#endif
    for (const QString& f : files) {
        QFile::remove(QDir(target).filePath(f));
        if (!QFile::copy(from.filePath(f), QDir(target).filePath(f)))
            return {};
    }
    return QDir(target).filePath(files.first());
}

QString bytesText(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Nurvexa"));
    QApplication::setApplicationName(QStringLiteral("Halvora"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    if (const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Vazirmatn-Regular.ttf")); id >= 0) {
        QFont font(QFontDatabase::applicationFontFamilies(id).value(0), 10);
        QApplication::setFont(font);
    }
    if (const QString ca = QStringLiteral(HALVORA_CA_FILE); !ca.isEmpty())
        SetExtraCaCertificates(ca);

    // Started by Quillon (no arguments): carry on from a copy outside the program's folder. When
    // the copy cannot be made or started, the update goes on from here; the installer then finds
    // the folder in use and leaves the previous version in place.
    QString programDir = QCoreApplication::applicationDirPath();
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments[1] == QLatin1String(kProgramDirOption)) {
        programDir = arguments[2];
    } else if (const QString copy = copyOfUpdater(programDir); !copy.isEmpty()) {
        if (QProcess::startDetached(copy, {QString::fromLatin1(kProgramDirOption), programDir}, QFileInfo(copy).absolutePath()))
            return 0;
    }
    const QString quillonPath = QuillonProgramPath(programDir);
    const std::shared_ptr<InstallSystem> system = PlatformInstallSystem();

    QWidget window;
    window.setObjectName(QStringLiteral("UpdateToolsForm"));
    window.setWindowTitle(QStringLiteral("به‌روزرسانی Quillon"));
    auto* stepLabel = new QLabel(UpdaterTexts::FetchingManifest());
    stepLabel->setObjectName(QStringLiteral("stepLabel"));
    stepLabel->setWordWrap(true);
    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("progressBar"));
    bar->setRange(0, 0);
    auto* bytesLabel = new QLabel;
    bytesLabel->setObjectName(QStringLiteral("bytesLabel"));
    auto* button = new QPushButton(QStringLiteral("انصراف"));
    button->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(stepLabel);
    layout->addWidget(bar);
    layout->addWidget(bytesLabel);
    layout->addLayout(buttons);
    // Room for a failure's two or three lines of text above the bar.
    window.resize(540, 240);

    ReleaseDownloadSettings settings;
    settings.origin = QStringLiteral(HALVORA_RELEASE_URL);
    settings.target.product = QString::fromLatin1(kProduct);
    settings.target.channel = QString::fromLatin1(kChannel);
    settings.trustedKeys = BuiltInTrustedKeys();
    // The installed version, read from the installed files; this build's own when they carry
    // none (UpdateTools ships in the same installer as Quillon).
    if (const auto installed = system->installedVersion(programDir))
        settings.target.installed = *installed;
    else if (const auto own = ReleaseVersion::fromBuildDate(TLib::getDateBuild(), QUILLON_BUILD_NUMBER))
        settings.target.installed = *own;
    ReleaseDownload download(settings);

    QObject::connect(&download, &ReleaseDownload::stepChanged, stepLabel, &QLabel::setText);
    QObject::connect(&download, &ReleaseDownload::progress, &window, [=](qint64 received, qint64 total, qint64 perSecond) {
        bar->setRange(0, 1000);
        bar->setValue(total > 0 ? int(received * 1000 / total) : 0);
        bytesLabel->setText(QStringLiteral("%1 از %2 (%3 در ثانیه)")
                                .arg(bytesText(received), bytesText(total), bytesText(perSecond)));
    });
    // Whatever happens here, the shop keeps a working Quillon: when no newer release was installed,
    // the version file Quillon acted on is recorded (so that it does not hand over again for it
    // within a day) and Quillon, untouched, is started again.
    // Quillon starts again as this window is closed, and at the latest a few seconds after the
    // message appeared (a shop never waits on a click for its program), so the message is seen
    // before Quillon's window covers the screen.
    bool quillonStarted = false;
    auto startQuillon = [&] {
        if (quillonStarted)
            return;
        quillonStarted = true;
        if (!system->programRunning(quillonPath))
            OpenProgram(quillonPath);
    };
    auto failed = [&](const QString& message) {
        stepLabel->setText(message + QLatin1Char('\n') + UpdaterTexts::PreviousVersionKept());
        bar->setRange(0, 1000);
        bar->setValue(0);
        button->setText(QStringLiteral("بستن"));
        button->setEnabled(true);
        button->setFocus();
        RecordFailedUpdate(HandedOverVersionText(), QDateTime::currentDateTimeUtc());
        window.raise();
        window.activateWindow();
        QTimer::singleShot(kRestartAfterFailureMs, &window, startQuillon);
    };
    ReleaseInstall* install = nullptr;
    QObject::connect(&download, &ReleaseDownload::finished, &window, [&] {
        const ReleaseResult& result = download.result();
        if (result.outcome == ReleaseOutcome::AlreadyInstalled) {
            // The version file announced a later build, yet the signed release is the installed
            // one: nothing newer could be installed, so Quillon does not hand over again for
            // that text within a day.
            RecordFailedUpdate(HandedOverVersionText(), QDateTime::currentDateTimeUtc());
            stepLabel->setText(result.message);
            bar->setRange(0, 1000);
            bar->setValue(1000);
            button->setText(QStringLiteral("بستن"));
            QTimer::singleShot(kRestartAfterFailureMs, &window, [&] {
                startQuillon();
                window.close();
            });
            return;
        }
        if (result.outcome != ReleaseOutcome::Ready) {
            failed(result.message);
            return;
        }
        // The installer runs to its end: it cannot be cancelled halfway.
        button->setEnabled(false);
        bar->setRange(0, 0);
        ReleaseInstallSettings installSettings;
        installSettings.programDir = programDir;
        installSettings.installerPath = result.installerPath;
        installSettings.expected = result.manifest->version;
        install = new ReleaseInstall(installSettings, system, &window);
        QObject::connect(install, &ReleaseInstall::stepChanged, stepLabel, &QLabel::setText);
        QObject::connect(install, &ReleaseInstall::finished, &window, [&, installerPath = result.installerPath] {
            const InstallResult& installed = install->result();
            if (installed.outcome != InstallOutcome::Installed) {
                failed(installed.message);
                return;
            }
            QFile::remove(installerPath);
            stepLabel->setText(installed.message);
            bar->setRange(0, 1000);
            bar->setValue(1000);
            button->setText(QStringLiteral("بستن"));
            button->setEnabled(true);
            OpenProgram(quillonPath);
            QTimer::singleShot(3000, &window, &QWidget::close);
        });
        install->start();
    });
    QObject::connect(button, &QPushButton::clicked, &window, [&] {
        if (download.isRunning())
            download.cancel();
        else
            window.close();
    });

    window.show();
    download.start();
    const int status = app.exec();
    // Closed early: a running download ends as cancelled (and is recorded); a running installer
    // is waited for, as its result decides which Quillon is there to start.
    if (download.isRunning())
        download.cancel();
    if (install && install->isRunning()) {
        QEventLoop wait;
        QObject::connect(install, &ReleaseInstall::finished, &wait, &QEventLoop::quit, Qt::QueuedConnection);
        wait.exec();
    }
    if (!(install && install->result().outcome == InstallOutcome::Installed))
        startQuillon();
    return status;
}
