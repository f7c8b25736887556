// The release files the updater fetches (manifest, signature, installer), served from the
// folder given with --release-dir as the "stable" channel of Quillon:
//   /app/Halvora/Quillon/stable/<file>  ->  <release dir>/<file>
// Files are read at each request, so a demo publishes another release by replacing them. The
// installer is streamed from disk, and a Range request gets the rest of it (206), as a
// resumed download asks.
#include "SandboxService.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace halvora::sandbox {

void Service::addReleaseRoutes(httplib::Server& s)
{
    s.Get(R"(/app/Halvora/Quillon/stable/([A-Za-z0-9][A-Za-z0-9._-]*))", [this](const Req& req, Res& res) {
        const std::filesystem::path file = std::filesystem::path(opt.releaseDir) / std::string(req.matches[1]);
        std::error_code error;
        const auto size = std::filesystem::file_size(file, error);
        std::shared_ptr<std::FILE> in(error ? nullptr : std::fopen(file.string().c_str(), "rb"),
                                      [](std::FILE* f) { if (f) std::fclose(f); });
        if (opt.releaseDir.empty() || !in) {
            res.status = 404;
            res.set_content("no such release file", "text/plain");
            return;
        }
        const bool text = file.extension() == ".json" || file.extension() == ".minisig";
        res.set_content_provider(size, text ? "application/json" : "application/octet-stream",
                                 [in](size_t offset, size_t length, httplib::DataSink& sink) {
                                     char buffer[64 * 1024];
                                     if (std::fseek(in.get(), long(offset), SEEK_SET) != 0)
                                         return false;
                                     const size_t n = std::fread(buffer, 1, std::min(length, sizeof buffer), in.get());
                                     return n > 0 && sink.write(buffer, n);
                                 });
    });
}

} // namespace halvora::sandbox
