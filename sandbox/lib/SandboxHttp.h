#pragma once
// Reading requests and writing answers: what every resource of the sandbox shares.

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QDateTime>

#include <cstdint>
#include <string>

namespace halvora::sandbox {

using json = nlohmann::ordered_json;
using Req = httplib::Request;
using Res = httplib::Response;

// A failure answered with a status and {"status":false,"message":...}.
struct HttpError {
    int status;
    std::string message;
};

[[noreturn]] void badInput(const std::string& message);

std::int64_t nowSeconds();
// "yyyy-MM-dd HH:mm:ss" of a moment; nowStamp() of this one.
std::string stamp(const QDateTime& moment);
std::string nowStamp();
// "HH:mm:ss" of this moment.
std::string nowTime();

void sendJson(Res& res, const json& body, int status = 200);
// A refusal that the client maps to an empty table: status false and no rows.
json noRows(const std::string& message);

// Non-negative whole number in decimal digits only; 400 otherwise.
std::int64_t parseNumber(const std::string& text, const std::string& name);
std::string requiredParam(const Req& req, const char* key);
std::int64_t requiredNumber(const Req& req, const char* key);

// Eleven ASCII digits: the shape of a mobile number. Whether anybody has it is the lookup's
// business: a well-formed number that is not "09..." is simply not found.
bool wellFormedMobile(const std::string& mobile);

// Undoes the query encoding inside JSON body values: %XX and '+' for a blank.
std::string percentDecode(const std::string& text, const std::string& name);

// A Solar date as ISO text for comparisons: a four-digit year, then month and day of one or two
// digits each, with the same non-digit separator twice ("1405/09/01", "1405-9-1").
std::string solarToIso(const std::string& text, const std::string& name);

std::string trimmed(const std::string& text);

struct Paging {
    std::int64_t page = 1;
    std::int64_t pageSize = 100;
    bool ascending = false;
};

// The sort direction and page keys of the list requests, each empty when not sent.
Paging readPaging(const std::string& direction, const std::string& page, const std::string& pageSize);

} // namespace halvora::sandbox
