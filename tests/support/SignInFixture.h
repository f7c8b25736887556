#pragma once
// A sandbox service in-process (plain HTTP, version file listener on), with the session, the
// update check and the network-state query pointed at it. Used by the sign-in, main window and
// update tests.
#include "Sandbox.h"
#include "service/AccountApi.h"
#include "service/SessionState.h"
#include "service/TokenStore.h"
#include "service/UpdateCheck.h"

#include <QString>

#include <memory>

namespace QuillonTest {

inline halvora::sandbox::Options SignInSandboxOptions()
{
    halvora::sandbox::Options o;
    o.versionPort = 0;
    return o;
}

class SandboxSession {
public:
    explicit SandboxSession(halvora::sandbox::Options options = SignInSandboxOptions()) : sandbox(std::move(options))
    {
        sandbox.start();
        ResetSession();
        Quillon::ForgetAccessTokenMoment();
        Session().BaseUrl = QString::fromStdString(sandbox.baseUrl());
        Quillon::SetUpdateOrigin(QString::fromStdString(sandbox.versionUrl()));
        Quillon::ForceNetworkState(std::nullopt);
        Quillon::SetAccountClock(nullptr);
    }
    ~SandboxSession()
    {
        Quillon::ForceNetworkState(std::nullopt);
        Quillon::SetAccountClock(nullptr);
        Quillon::SetUpdateOrigin(QString());
        sandbox.stop();
    }

    // Requests seen whose path ends with the given tail ("Login", "GetAccessToken", ...).
    int count(const std::string& method, const std::string& pathTail) const
    {
        int n = 0;
        for (const auto& r : sandbox.requests())
            if (r.method == method && r.path.size() >= pathTail.size()
                && r.path.compare(r.path.size() - pathTail.size(), pathTail.size(), pathTail) == 0)
                ++n;
        return n;
    }
    int accountRequests() const
    {
        int n = 0;
        for (const auto& r : sandbox.requests())
            if (r.path.find("/AccountApi/") != std::string::npos)
                ++n;
        return n;
    }

    // Sends a code to mobile and trades it for a stored refresh token; true on success.
    bool storeRefreshToken(const QString& mobile)
    {
        bool ok = false;
        TLib::Api_GetActiveCode(mobile, ok);
        if (!ok)
            return false;
        const QString code = QString::fromStdString(sandbox.lastCodeFor(mobile.toStdString()));
        QString error;
        return TLib::Api_GetRefreshToken(mobile, code, error);
    }

    halvora::sandbox::Sandbox sandbox;
};

} // namespace QuillonTest
