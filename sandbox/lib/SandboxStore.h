#pragma once
// The database schema, and small helpers for the values stored in it.

#include "SandboxDb.h"

#include <QDate>
#include <string>

namespace halvora::sandbox {

// Order states.
inline constexpr const char* kPending = "pending";   // registered at the shop, cash not confirmed
inline constexpr const char* kFinal = "final";
inline constexpr const char* kReserved = "reserved"; // placed by the buyer elsewhere, has an order code

void createSchema(Db& db);
void dropSchema(Db& db);
bool isSeeded(Db& db);

std::string isoDate(const QDate& date);
// "yyyy/mm/dd" Solar text of an ISO date; the ISO text itself when it cannot be converted.
std::string solarFromIso(const std::string& iso);
// Persian and Arabic forms of kaf and yeh compare alike: maps U+06A9 to U+0643 and U+06CC,
// U+0649 to U+064A.
std::string foldLetters(const std::string& text);

} // namespace halvora::sandbox
