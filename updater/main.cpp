// UpdateTools: started by Quillon when a later build is published. It fetches the signed
// release manifest, checks it, downloads and verifies the installer, and shows how it ended.
#include "BuildConfig.h"
#include "ReleaseDownload.h"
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
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

using namespace Quillon;

constexpr auto kProduct = "Quillon";
constexpr auto kChannel = "stable";

QString quillonPath()
{
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("Quillon.exe");
#else
    const QString name = QStringLiteral("quillon");
#endif
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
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
    if (const QString ca = QStringLiteral(HALVORA_CA_FILE); !ca.isEmpty())
        SetExtraCaCertificates(ca);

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
    window.resize(460, 160);

    ReleaseDownloadSettings settings;
    settings.origin = QStringLiteral(HALVORA_RELEASE_URL);
    settings.target.product = QString::fromLatin1(kProduct);
    settings.target.channel = QString::fromLatin1(kChannel);
    settings.trustedKeys = BuiltInTrustedKeys();
    // The installed version is this build's: UpdateTools ships in the same installer as Quillon.
    if (const auto installed = ReleaseVersion::fromBuildDate(TLib::getDateBuild(), QUILLON_BUILD_NUMBER))
        settings.target.installed = *installed;
    ReleaseDownload download(settings);

    QObject::connect(&download, &ReleaseDownload::stepChanged, stepLabel, &QLabel::setText);
    QObject::connect(&download, &ReleaseDownload::progress, &window, [=](qint64 received, qint64 total, qint64 perSecond) {
        bar->setRange(0, 1000);
        bar->setValue(total > 0 ? int(received * 1000 / total) : 0);
        bytesLabel->setText(QStringLiteral("%1 از %2 (%3 در ثانیه)")
                                .arg(bytesText(received), bytesText(total), bytesText(perSecond)));
    });
    // Whatever happens here, the shop keeps a working Quillon: when no new release was installed,
    // the version file Quillon acted on is recorded (so that it does not hand over again for it
    // within a day) and Quillon is started again as this window closes.
    bool restartQuillon = false;
    QObject::connect(&download, &ReleaseDownload::finished, &window, [&] {
        const ReleaseResult& result = download.result();
        stepLabel->setText(result.message);
        bar->setRange(0, 1000);
        bar->setValue(result.outcome == ReleaseOutcome::Ready ? 1000 : 0);
        button->setText(QStringLiteral("بستن"));
        if (result.outcome == ReleaseOutcome::AlreadyInstalled) {
            OpenProgram(quillonPath());
            return;
        }
        // Running the verified installer is not part of this program yet: a ready release is
        // not installed either.
        RecordFailedUpdate(HandedOverVersionText(), QDateTime::currentDateTimeUtc());
        if (result.outcome == ReleaseOutcome::Ready)
            stepLabel->setText(result.message + QLatin1Char('\n') + UpdaterTexts::InstallNotAvailable());
        restartQuillon = true;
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
    if (restartQuillon)
        OpenProgram(quillonPath());
    return status;
}
