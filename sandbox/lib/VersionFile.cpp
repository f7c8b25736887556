/*
 * Serves publishedBuild as plain text at the version path; setPublishedBuild changes it under
 * stateMutex, so the next request to a running server already sees the new text.
 */
#include "SandboxService.h"

namespace halvora::sandbox {

namespace {

constexpr const char* kVersionPath = "/app/Halvora/Quillon/version.txt";

} // namespace

void Service::addVersionFileRoute(httplib::Server& s)
{
    s.Get(kVersionPath, [this](const Req&, Res& res) {
        std::lock_guard lock(stateMutex);
        res.set_content(publishedBuild, "text/plain; charset=utf-8");
    });
}

void Sandbox::setPublishedBuild(const std::string& build)
{
    std::lock_guard lock(d->stateMutex);
    d->publishedBuild = build;
}

} // namespace halvora::sandbox
