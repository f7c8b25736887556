/*
 * Works out and keeps the figures of a cash-drawer closing. DrawerFiguresOf turns the expected and
 * counted cash into a signed difference and refuses any difference that cannot be shown.
 * CountedCashOf reads the counted amount from the box text, and the DrawerTexts functions build
 * the labels and the over or short wording from those figures. Each shop keeps one compact JSON
 * record in the settings under DrawerClose/ plus its shop key. RecordDrawerClosing reads that
 * record to number the next closing and then overwrites it, and LastDrawerClosing reads it back,
 * giving nothing for a record it cannot read.
 */
#include "pages/dayreport/DrawerClose.h"

#include "app/Logging.h"
#include "app/widgets/AmountEntry.h"
#include "app/widgets/SolarDatePicker.h"
#include "calendar/SolarUtl.h"
#include "core/PersianNumbers.h"
#include "pages/dayreport/DayReport.h"
#include "service/QuillonError.h"
#include "service/SessionState.h"
#include "service/TokenStore.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace Quillon {

namespace DrawerTexts {
QString Title() { return QStringLiteral("بستن صندوق"); }
QString Expected() { return QStringLiteral("موجودی مورد انتظار (پرداخت در محل)"); }
QString Counted() { return QStringLiteral("مبلغ شمارش شده"); }
QString Difference() { return QStringLiteral("اختلاف"); }
// Exact breaks out of the switch to the text after it, which also covers any value the switch does
// not name.
QString Balance(const DrawerFigures& figures)
{
    switch (figures.balance()) {
    case DrawerBalance::Over:
        return QStringLiteral("اضافه صندوق");
    case DrawerBalance::Short:
        return QStringLiteral("کسری صندوق");
    case DrawerBalance::Exact:
        break;
    }
    return QStringLiteral("صندوق برابر است");
}
QString DifferenceValue(const DrawerFigures& figures)
{
    // Only the size is grouped and the sign becomes the word after it, so a difference of -50
    // reads as 50 followed by the shortage mark.
    const QString amount = TLib::StringToPrice(QString::number(figures.gap()));
    switch (figures.balance()) {
    case DrawerBalance::Over:
        return amount + QStringLiteral(" (اضافه)");
    case DrawerBalance::Short:
        return amount + QStringLiteral(" (کسری)");
    case DrawerBalance::Exact:
        break;
    }
    return amount + QStringLiteral(" (برابر)");
}
QString Cashier() { return QStringLiteral("صندوقدار"); }
QString Time() { return QStringLiteral("زمان بستن"); }
QString CashReceipts() { return QStringLiteral("تعداد دریافت‌های نقدی"); }
QString Number() { return QStringLiteral("شماره بستن صندوق"); }
QString LocalOnlyNote()
{
    return QStringLiteral("شماره بستن صندوق و آخرین بستن فقط روی همین رایانه نگهداری "
                          "می‌شود، "
                          "زیرا سرویس جایی برای نگهداری آن‌ها ندارد");
}
QString AmountTooLarge()
{
    return QStringLiteral("مبلغ شمارش شده یا اختلاف آن از بزرگ‌ترین مبلغ قابل نمایش بیشتر است؛ مبلغ را بررسی "
                          "کنید");
}
QString CountedMissing() { return QStringLiteral("مبلغ شمارش شده صندوق را وارد کنید"); }
QString Moment(const QDateTime& at, bool persianDigits)
{
    const SolarUtl::SolarYmd day = SolarUtl::DecodeSolarYmd(at.date());
    const QString text = SolarUtl::SolarYmdToString(day.year, day.month, day.day, u'/') + u' '
        + at.time().toString(QStringLiteral("HH:mm"));
    return persianDigits ? PersianDigits(text) : text;
}
} // namespace DrawerTexts

// Example: expected 1,000 and counted 950 give a difference of -50, which is Short, while counted
// 1,200 gives 200, which is Over.
DrawerBalance DrawerFigures::balance() const
{
    if (difference > 0)
        return DrawerBalance::Over;
    if (difference < 0)
        return DrawerBalance::Short;
    return DrawerBalance::Exact;
}

// Example: counted -1 with expected 2^63-1 gives exactly the 64-bit minimum and is refused, and
// counted 2^63-1 with expected -1 wraps and is refused.
DrawerFigures DrawerFiguresOf(qint64 expected, qint64 counted, int cashReceipts)
{
    DrawerFigures figures;
    figures.expected = expected;
    figures.counted = counted;
    figures.cashReceipts = cashReceipts;
    // A wrapped difference would print a plausible but false shortage; the minimum is refused
    // too, since its size has no positive counterpart.
    if (__builtin_sub_overflow(counted, expected, &figures.difference)
        || figures.difference == std::numeric_limits<qint64>::min())
        throw QuillonError(DrawerTexts::AmountTooLarge());
    return figures;
}

std::optional<qint64> CountedCashOf(const QString& boxText)
{
    // An empty digit string means the box holds no digits, and callers treat that as nothing
    // entered rather than as zero.
    const QString digits = TLib::PriceToString(boxText);
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    // Any text that toLongLong cannot read, such as a number past 2^63-1, is reported as too
    // large.
    if (!ok)
        throw QuillonError(DrawerTexts::AmountTooLarge());
    return value;
}

bool DrawerCloseApplies(const DayReport& report)
{
    // A range can never be closed. A single day can be closed only when its text equals today's
    // Solar date in the slash format that SolarYmdToString writes.
    if (report.fromDate != report.toDate)
        return false;
    const SolarUtl::SolarYmd today = SolarUtl::DecodeSolarYmd(SolarDatePicker::Today());
    return report.fromDate == SolarUtl::SolarYmdToString(today.year, today.month, today.day, u'/');
}

namespace {

const QString kGroup = QStringLiteral("DrawerClose/");

QString settingName(const QString& shopKey) { return kGroup + shopKey; }

// Amounts are kept as text: a JSON number is a double and would round rials past 2^53.
std::optional<qint64> amountMember(const QJsonObject& o, const char* name)
{
    // A missing member, or one stored as a JSON number instead of text, converts to an empty
    // string, fails the check and gives nothing.
    bool ok = false;
    const qint64 value = o.value(QLatin1String(name)).toString().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

QString DrawerShopKey(const QString& shopId, const QString& shopName)
{
    // When an id is known the name is ignored, so renaming the shop keeps its record. Without an
    // id, a name "AB" gives name-4142, which is its UTF-8 bytes in hex.
    if (!shopId.isEmpty())
        return QStringLiteral("shop-") + shopId;
    // The settings file holds keys safely only in ASCII without separators.
    return QStringLiteral("name-") + QString::fromLatin1(shopName.toUtf8().toHex());
}

std::optional<DrawerClosing> LastDrawerClosing(const QString& shopKey)
{
    const QString text = TLib::GetSetting(settingName(shopKey));
    if (text.isEmpty())
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    // Text that is not a JSON object gives an empty object here, so every member reads as missing
    // and the check below rejects the record.
    const QJsonObject o = doc.object();
    DrawerClosing closing;
    closing.number = o.value(QLatin1String("number")).toInt();
    closing.at = QDateTime::fromString(o.value(QLatin1String("time")).toString(), Qt::ISODate);
    closing.shopName = o.value(QLatin1String("shopName")).toString();
    closing.cashier = o.value(QLatin1String("cashier")).toString();
    closing.figures.cashReceipts = o.value(QLatin1String("cashReceipts")).toInt();
    const auto counted = amountMember(o, "counted");
    const auto expected = amountMember(o, "expected");
    const auto difference = amountMember(o, "difference");
    // A number of zero or less, an unreadable time or any unreadable amount rejects the whole
    // record. cashReceipts, shopName and cashier are not checked and fall back to 0 or empty.
    if (!doc.isObject() || closing.number <= 0 || !closing.at.isValid() || !counted || !expected || !difference) {
        qCWarning(lcPages) << "the last drawer closing of" << shopKey << "cannot be read";
        return std::nullopt;
    }
    closing.figures.counted = *counted;
    closing.figures.expected = *expected;
    closing.figures.difference = *difference;
    return closing;
}

void RecordDrawerClosing(const QString& shopKey, DrawerClosing& closing)
{
    const std::optional<DrawerClosing> last = LastDrawerClosing(shopKey);
    // Numbering follows the stored record: with no record, or an unreadable one, it starts again
    // at 1, and otherwise 3 follows 2.
    const int number = last ? last->number + 1 : 1;
    QJsonObject o;
    o.insert(QLatin1String("number"), number);
    o.insert(QLatin1String("time"), closing.at.toString(Qt::ISODate));
    o.insert(QLatin1String("shopName"), closing.shopName);
    o.insert(QLatin1String("cashier"), closing.cashier);
    o.insert(QLatin1String("cashReceipts"), closing.figures.cashReceipts);
    // The amounts are stored as text, the form amountMember reads, so large rial values come back
    // exactly.
    o.insert(QLatin1String("counted"), QString::number(closing.figures.counted));
    o.insert(QLatin1String("expected"), QString::number(closing.figures.expected));
    o.insert(QLatin1String("difference"), QString::number(closing.figures.difference));
    TLib::SaveSetting(settingName(shopKey), QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
    // closing gets its number only after the save call returns, so if that call throws, closing
    // keeps number 0.
    closing.number = number;
}

} // namespace Quillon
