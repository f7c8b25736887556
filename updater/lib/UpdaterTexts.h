#pragma once
// What the updater tells the user, one function per text: the steps it is on and every way a
// run can end. The tests compare the outcome's message with these.
#include <QString>

namespace Quillon::UpdaterTexts {

// Steps.
QString FetchingManifest();
QString Downloading();
QString Verifying();
QString Preparing();
QString WaitingForQuillon();
QString Installing();
QString InstallingElevated();

// Outcomes.
QString Ready();
QString AlreadyInstalled();
QString Canceled();
QString NoTrustedKey();
QString BadSignature();
QString UnknownKey();
QString ManifestInvalid(const QString& reason);
QString OtherProduct();
QString OtherChannel();
QString Rollback(const QString& offered, const QString& installed);
QString Expired();
QString NotFound();
QString ServerError(int status);
QString TimedOut(int seconds);
QString TlsRefused();
QString RedirectRefused();
QString NoConnection();
QString ConnectionCut();
QString TooLarge();
QString SizeMismatch();
QString HashMismatch();
QString DiskError(const QString& detail);

// Installation.
QString Installed(const QString& version);
QString QuillonStillRunning();
QString ElevationRefused();
QString InstallerNotStarted();
QString InstallerFailed(int exitCode);
QString InstallerTimedOut(int minutes);
QString WrongVersion(const QString& found, const QString& expected);
// Added below any failure: the previous version stays and is started again.
QString PreviousVersionKept();

} // namespace Quillon::UpdaterTexts
