#pragma once
// The demo data every fresh database is seeded with.

#include "SandboxDb.h"

#include <QDate>

namespace halvora::sandbox {

// Deterministic demo data (fixed random seed); dates count back from today.
void seed(Db& db, const QDate& today);

} // namespace halvora::sandbox
