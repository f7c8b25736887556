#pragma once
// The demo data every fresh database is seeded with; its listing is Service::demoText.

#include "SandboxDb.h"

#include <QDate>

namespace halvora::sandbox {

// People, products and orders. Fixed random seeds and nothing of the clock but the day: every
// reset on the same day seeds the same data. Dates count back from today: a busy today (two
// final orders in each hour from 09:00 to 20:59) and a history of the three months before it.
// With busyYearPerDay > 0, the demo shop also gets that many final orders on each of the 365
// days before today (a busy shop's year, for the day report of a long range).
void seed(Db& db, const QDate& today, int busyYearPerDay = 0);

} // namespace halvora::sandbox
