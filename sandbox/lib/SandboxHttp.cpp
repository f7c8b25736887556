/*
 * Shared helpers for the sandbox handlers: parsers that reject bad input by throwing HttpError 400
 * through badInput, clock and timestamp helpers, and the JSON writer. A handler calls these and
 * lets the HttpError propagate, and the wrapper around it turns the error into a JSON answer.
 */
#include "SandboxHttp.h"

#include "SandboxStore.h"
#include "calendar/SolarUtl.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <charconv>
#include <chrono>

namespace halvora::sandbox {

void badInput(const std::string& message)
{
    throw HttpError{400, message};
}

std::int64_t nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string stamp(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

std::string nowStamp()
{
    return stamp(QDateTime::currentDateTime());
}

std::string nowTime()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString();
}

void sendJson(Res& res, const json& body, int status)
{
    res.status = status;
    // The dump is compact and leaves non-ASCII text unescaped; invalid UTF-8 is replaced instead
    // of throwing.
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json; charset=utf-8");
}

json noRows(const std::string& message)
{
    return json{{"status", false}, {"message", message}, {"data", json::array()}};
}

std::int64_t parseNumber(const std::string& text, const std::string& name)
{
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars alone would accept a leading minus sign, so the digit check limits input to
    // non-negative numbers and refuses empty text. Overflow past int64, such as twenty nines,
    // still fails through ec.
    const bool digitsOnly = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (!digitsOnly || ec != std::errc() || ptr != end)
        badInput("مقدار " + name + " عدد معتبر نیست");
    return value;
}

std::string requiredParam(const Req& req, const char* key)
{
    if (!req.has_param(key))
        badInput(std::string("پارامتر ") + key + " ارسال نشده است");
    return req.get_param_value(key);
}

std::int64_t requiredNumber(const Req& req, const char* key)
{
    return parseNumber(requiredParam(req, key), key);
}

bool wellFormedMobile(const std::string& mobile)
{
    return mobile.size() == 11 && mobile.find_first_not_of("0123456789") == std::string::npos;
}

std::string percentDecode(const std::string& text, const std::string& name)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            auto hex = [](char h) -> int {
                if (h >= '0' && h <= '9') return h - '0';
                if (h >= 'A' && h <= 'F') return h - 'A' + 10;
                if (h >= 'a' && h <= 'f') return h - 'a' + 10;
                return -1;
            };
            // A '%' needs two characters after it. In "a%4" (i=1, size 3), i+2 equals the size, so
            // the value is refused.
            if (i + 2 >= text.size())
                badInput("مقدار " + name + " درست کدگذاری نشده است");
            const int hi = hex(text[i + 1]);
            const int lo = hex(text[i + 2]);
            if (hi < 0 || lo < 0)
                badInput("مقدار " + name + " درست کدگذاری نشده است");
            // Example: "%2F" gives hi 2 and lo 15, which is 47, a slash; i then skips the two hex
            // digits.
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::string solarToIso(const std::string& text, const std::string& name)
{
    // Clients write dates with their own regional separator, which need not be this machine's:
    // the punctuation mark or symbol after the year is read as "/" (both times it must appear).
    // A plain scan, no QRegularExpression: this runs on the listener's worker threads, and the
    // per-thread matching stack Qt keeps for them is freed wrongly at thread exit on MinGW.
    QString date = QString::fromUtf8(text.data(), qsizetype(text.size()));
    // The separator is the first non-digit after a non-empty run of leading digits. Text that
    // starts with a non-digit, or holds only digits, gives a null QChar, which is neither
    // punctuation nor symbol, so nothing is replaced.
    const auto notDigit = std::find_if(date.cbegin(), date.cend(), [](QChar c) { return c < u'0' || c > u'9'; });
    const QChar divider = notDigit != date.cbegin() && notDigit != date.cend() ? *notDigit : QChar();
    if (divider.isPunct() || divider.isSymbol())
        date.replace(divider, QLatin1Char('/'));
    const SolarUtl::SolarYmd ymd = SolarUtl::ParseSolarDate(date, /*shortParts=*/true);
    // A failed parse and a day that does not exist in the calendar both leave an invalid QDate,
    // and so a 400.
    const QDate day = ymd.ok ? SolarUtl::SolarToDate(ymd.year, ymd.month, ymd.day) : QDate();
    if (!day.isValid())
        badInput("تاریخ " + name + " معتبر نیست");
    return isoDate(day);
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    // Example: "  ab \n" has first 2 and last 3, so substr(2, 2) gives "ab".
    return text.substr(first, last - first + 1);
}

Paging readPaging(const std::string& direction, const std::string& page, const std::string& pageSize)
{
    Paging p;
    if (!direction.empty()) {
        if (direction == "ASC" || direction == "asc")
            p.ascending = true;
        else if (direction != "DESC" && direction != "desc")
            badInput("مقدار sortDirection باید ASC یا DESC باشد");
    }
    if (!page.empty())
        p.page = parseNumber(page, "page");
    if (!pageSize.empty())
        p.pageSize = parseNumber(pageSize, "pageSize");
    // The range checks also run on the defaults; page 0 or pageSize 1001 is refused.
    if (p.page < 1 || p.page > 1'000'000)
        badInput("مقدار page معتبر نیست");
    if (p.pageSize < 1 || p.pageSize > 1000)
        badInput("مقدار pageSize باید بین 1 و 1000 باشد");
    return p;
}


} // namespace halvora::sandbox
