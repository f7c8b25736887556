/*
 * Keeps one process-wide session, built on first use from values fixed at build time, and resets
 * it by assigning a freshly built one.
 */
#include "service/SessionState.h"
#include "BuildConfig.h"

namespace {
SessionState initialSession()
{
    SessionState s;
    s.BaseUrl = QStringLiteral(HALVORA_BASE_URL);
    s.RegistryPath = QStringLiteral("Software\\Nurvexa\\Halvora");
    s.BuildDate = QStringLiteral("1405/01/01");
    return s;
}
} // namespace

SessionState& Session()
{
    static SessionState session = initialSession();
    return session;
}

void ResetSession() { Session() = initialSession(); }
