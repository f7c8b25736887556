/*
 * Returns each Persian text the user sees as a fixed QStringLiteral, built at compile time, so the
 * source must be read as UTF-8. Texts that take a parameter fill their placeholders with
 * QString::arg, and none of them depends on any state. Callers pick the text that matches a step
 * or an outcome.
 */
#include "UpdaterTexts.h"

namespace Quillon::UpdaterTexts {

QString FetchingManifest() { return QStringLiteral("در حال بررسی نسخهٔ جدید..."); }
QString Downloading() { return QStringLiteral("در حال دریافت نسخهٔ جدید..."); }
QString Verifying() { return QStringLiteral("در حال بررسی درستی فایل دریافت‌شده..."); }

QString Preparing() { return QStringLiteral("در حال آماده‌سازی به‌روزرسانی..."); }
QString WaitingForQuillon() { return QStringLiteral("در انتظار بسته شدن Quillon..."); }
QString Installing() { return QStringLiteral("در حال نصب نسخهٔ جدید..."); }
QString InstallingElevated()
{
    // Run shows this instead of Installing for a per-machine installation, before the installer
    // asks for elevation.
    return QStringLiteral("در حال نصب نسخهٔ جدید برای همهٔ کاربران؛ ویندوز برای آن اجازهٔ مدیر سیستم می‌خواهد...");
}

QString Ready() { return QStringLiteral("نسخهٔ جدید دریافت و بررسی شد و آمادهٔ نصب است"); }
QString AlreadyInstalled()
{
    return QStringLiteral("آخرین نسخه هم‌اکنون نصب است؛ برنامه دوباره اجرا می‌شود");
}
QString Canceled() { return QStringLiteral("به‌روزرسانی لغو شد؛ نسخهٔ فعلی برنامه بدون تغییر باقی ماند"); }

QString NoTrustedKey()
{
    return QStringLiteral("این نسخه از برنامه کلید تأیید به‌روزرسانی ندارد و هیچ نسخهٔ جدیدی را نصب نمی‌کند؛ "
                          "لطفاً با پشتیبانی تماس بگیرید");
}
QString BadSignature()
{
    return QStringLiteral("امضای نسخهٔ جدید معتبر نیست؛ فایل‌های منتشرشده دست‌کاری یا خراب شده‌اند و نصب نمی‌شوند");
}
QString UnknownKey()
{
    return QStringLiteral("نسخهٔ جدید با کلیدی امضا شده که این برنامه آن را نمی‌شناسد؛ نصب نمی‌شود");
}
QString ManifestInvalid(const QString& reason)
{
    // The reason goes in unchanged, so an English reason such as "size: missing" appears inside
    // the Persian text's parentheses.
    return QStringLiteral("مشخصات نسخهٔ جدید خوانا نیست (%1)").arg(reason);
}
QString OtherProduct() { return QStringLiteral("فایل منتشرشده مربوط به برنامهٔ دیگری است؛ نصب نمی‌شود"); }
QString OtherChannel() { return QStringLiteral("فایل منتشرشده مربوط به شاخهٔ انتشار دیگری است؛ نصب نمی‌شود"); }
QString Rollback(const QString& offered, const QString& installed)
{
    // arg(offered, installed) fills %1 and then %2, so swapping the arguments would swap the two
    // versions in the text.
    return QStringLiteral("نسخهٔ منتشرشده (%1) قدیمی‌تر از نسخهٔ نصب‌شده (%2) است؛ نصب نمی‌شود").arg(offered, installed);
}
QString Expired()
{
    return QStringLiteral("مشخصات نسخهٔ منتشرشده منقضی شده است؛ نصب نمی‌شود. لطفاً ساعت و تاریخ رایانه را بررسی کنید "
                          "یا با پشتیبانی تماس بگیرید");
}
// The status 404 is part of the literal, while ServerError takes the code as a parameter.
QString NotFound() { return QStringLiteral("فایل نسخهٔ جدید روی سرور پیدا نشد (HTTP 404)"); }
QString ServerError(int status) { return QStringLiteral("سرور به‌روزرسانی با خطا پاسخ داد (HTTP %1)").arg(status); }
QString TimedOut(int seconds)
{
    // The count is inserted as given; no conversion from milliseconds happens here.
    return QStringLiteral("سرور به‌روزرسانی %1 ثانیه هیچ داده‌ای نفرستاد؛ لطفاً بعداً دوباره تلاش کنید").arg(seconds);
}
QString TlsRefused()
{
    return QStringLiteral("ارتباط امن با سرور به‌روزرسانی برقرار نشد (گواهی امنیتی سرور پذیرفته نشد)");
}
QString RedirectRefused()
{
    return QStringLiteral("سرور به‌روزرسانی درخواست را به نشانی دیگری هدایت کرد که پذیرفته نیست");
}
QString NoConnection() { return QStringLiteral("اتصال به سرور به‌روزرسانی برقرار نشد"); }
QString ConnectionCut()
{
    return QStringLiteral("ارتباط با سرور به‌روزرسانی پیش از پایان دریافت قطع شد؛ دفعهٔ بعد دریافت از همان جا ادامه می‌یابد");
}
QString TooLarge() { return QStringLiteral("فایل دریافتی از سرور به‌روزرسانی بیش از حد بزرگ است"); }
QString SizeMismatch()
{
    return QStringLiteral("اندازهٔ فایل دریافت‌شده با مشخصات نسخه یکی نیست؛ فایل کنار گذاشته شد");
}
QString HashMismatch()
{
    return QStringLiteral("فایل دریافت‌شده با مشخصات نسخه یکی نیست (چکیدهٔ SHA-256)؛ فایل کنار گذاشته شد");
}
QString DiskError(const QString& detail)
{
    // The detail is inserted word for word.
    return QStringLiteral("فایل نسخهٔ جدید روی این رایانه نوشته نشد (%1)").arg(detail);
}

QString Installed(const QString& version)
{
    // Run passes the expected version's toString, for example "1405/09/22.3".
    return QStringLiteral("نسخهٔ %1 نصب شد؛ برنامه دوباره اجرا می‌شود").arg(version);
}
QString QuillonStillRunning()
{
    return QStringLiteral("برنامهٔ Quillon هنوز باز است و نسخهٔ جدید روی آن نصب نمی‌شود؛ لطفاً بعداً دوباره تلاش کنید");
}
QString ElevationRefused()
{
    return QStringLiteral("این برنامه برای همهٔ کاربران نصب شده و نصب نسخهٔ جدید آن اجازهٔ مدیر سیستم می‌خواهد که داده نشد؛ "
                          "لطفاً با مدیر سیستم تماس بگیرید");
}
QString InstallerNotStarted() { return QStringLiteral("برنامهٔ نصب نسخهٔ جدید اجرا نشد"); }
QString InstallerFailed(int exitCode)
{
    // Run calls this only for an installer that finished with a non-zero exit code.
    return QStringLiteral("نصب نسخهٔ جدید کامل نشد (کد %1)").arg(exitCode);
}
QString InstallerTimedOut(int minutes)
{
    // Run passes the wait rounded up to whole minutes, which is 10 for the default 600000 ms.
    return QStringLiteral("نصب نسخهٔ جدید پس از %1 دقیقه تمام نشد و متوقف شد").arg(minutes);
}
QString WrongVersion(const QString& found, const QString& expected)
{
    // found is "?" when Run could read no installed version; otherwise both versions are written
    // with toString.
    return QStringLiteral("پس از نصب، نسخهٔ %1 به جای نسخهٔ %2 روی رایانه است؛ به‌روزرسانی انجام نشد").arg(found, expected);
}
QString PreviousVersionKept() { return QStringLiteral("نسخهٔ فعلی برنامه بدون تغییر باقی ماند و دوباره اجرا می‌شود."); }

} // namespace Quillon::UpdaterTexts
