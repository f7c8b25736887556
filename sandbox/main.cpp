// halvora-sandbox: runs the stand-in Halvora web service on 127.0.0.1 until interrupted.

#include "Sandbox.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

// Set by onSignal and polled by the main loop every 200 ms; the handler does nothing else and
// leaves all shutdown work to main.
std::atomic<bool> g_stop{false};

void onSignal(int)
{
    g_stop = true;
}

// Picks the first usable base: XDG_DATA_HOME when set and non-empty, else HOME/.local/share, else
// the temporary directory. A failure to create the folder is swallowed through the error code, and
// the path is returned anyway.
std::string defaultDbPath()
{
    namespace fs = std::filesystem;
    fs::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "share";
    else
        base = fs::temp_directory_path();
    const fs::path dir = base / "halvora-sandbox";
    std::error_code ec;
    fs::create_directories(dir, ec);
    return (dir / "sandbox.db").string();
}

void usage(std::FILE* to)
{
    std::fputs("usage: halvora-sandbox [--port 8765] [--db PATH] [--reset] [--published-build 1405/01/01]\n"
               "                       [--token-life 900] [--tls-cert CERT --tls-key KEY] [--version-port 8766]\n"
               "                       [--settle-after 120] [--release-dir DIR] [--busy-year 58] [--demo-data]\n"
               "  --port N            port of the web service on 127.0.0.1 (0 = any free port)\n"
               "  --db PATH           database file (default: $XDG_DATA_HOME/halvora-sandbox/sandbox.db)\n"
               "  --reset             re-create the database and seed the demo data again\n"
               "  --published-build S body of /app/Halvora/Quillon/version.txt\n"
               "  --token-life N      life of an access token in seconds\n"
               "  --tls-cert, --tls-key  serve HTTPS with this certificate and key (PEM)\n"
               "  --version-port N    plain-HTTP port for the version file (0 = off)\n"
               "  --release-dir DIR   serve DIR's files (release.json, its .minisig, the installer) at\n"
               "                      /app/Halvora/Quillon/stable/<file> on the main listener\n"
               "  --settle-after N    a settlement request counts as settled N seconds after it was filed\n"
               "                      (0 = only POST /sandbox/settlements/close settles it)\n"
               "  --busy-year N       when seeding (a new database or --reset): N more final orders on each of\n"
               "                      the 365 days before today (58 gives a busy shop's year, some 21,000)\n"
               "  --demo-data         print the demo data of the database (users, buyers, order codes, products,\n"
               "                      final orders by month, today's orders by hour), then exit\n",
               to);
}

// Accepts only a whole decimal number within [lo, hi]. Empty text fails, and trailing characters
// fail ("80x" leaves end on 'x'). A value beyond the range of long is clamped by strtol to an
// extreme, which the range check then rejects. Leading blanks and a sign pass strtol, so " +42"
// reads as 42.
bool toInt(const char* text, int& out, int lo, int hi)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < lo || value > hi)
        return false;
    out = static_cast<int>(value);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    halvora::sandbox::Options options;
    // Defaults of this command: the web service on 8765, the version file on 8766 and console
    // output on; the options below override them.
    options.port = 8765;
    options.versionPort = 8766;
    options.console = true;
    bool demoData = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Consumes the next argument as this option's value by advancing i; an option with nothing
        // after it ends the program with status 2.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "halvora-sandbox: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        int number = 0;
        if (arg == "--port") {
            if (!toInt(value(), number, 0, 65535)) { usage(stderr); return 2; }
            options.port = number;
        } else if (arg == "--version-port") {
            if (!toInt(value(), number, 0, 65535)) { usage(stderr); return 2; }
            // Zero turns the version listener off by leaving the optional empty.
            options.versionPort = number == 0 ? std::optional<int>() : std::optional<int>(number);
        } else if (arg == "--token-life") {
            // Token life runs from one second to 30 days, that is 2,592,000 seconds.
            if (!toInt(value(), number, 1, 30 * 24 * 3600)) { usage(stderr); return 2; }
            options.tokenLifeSeconds = number;
        } else if (arg == "--settle-after") {
            // Zero is allowed: settleOldRequests returns at once for it, so only the close helper
            // settles requests.
            if (!toInt(value(), number, 0, 365 * 24 * 3600)) { usage(stderr); return 2; }
            options.settleAfterSeconds = number;
        } else if (arg == "--db") {
            options.dbPath = value();
        } else if (arg == "--reset") {
            options.reset = true;
        } else if (arg == "--published-build") {
            options.publishedBuild = value();
        } else if (arg == "--release-dir") {
            options.releaseDir = value();
        } else if (arg == "--tls-cert") {
            options.tlsCert = value();
        } else if (arg == "--tls-key") {
            options.tlsKey = value();
        } else if (arg == "--busy-year") {
            if (!toInt(value(), number, 0, 1000)) { usage(stderr); return 2; }
            options.busyYearOrdersPerDay = number;
        } else if (arg == "--demo-data") {
            demoData = true;
        } else if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "halvora-sandbox: unknown option %s\n", arg.c_str());
            usage(stderr);
            return 2;
        }
    }
    // Certificate and key are both given or both left out; one alone ends the program with status
    // 2.
    if (options.tlsCert.empty() != options.tlsKey.empty()) {
        std::fputs("halvora-sandbox: --tls-cert and --tls-key go together\n", stderr);
        return 2;
    }
    // Also taken when --db was given an empty value.
    if (options.dbPath.empty())
        options.dbPath = defaultDbPath();

    // A std::exception thrown by construction, start or stop ends the program with status 1 and
    // its message.
    try {
        halvora::sandbox::Sandbox sandbox(options);
        // The listing is printed and the program returns without starting the servers or
        // installing signal handlers.
        if (demoData) {
            std::fputs(sandbox.demoDataText().c_str(), stdout);
            return 0;
        }
        // Installed before start, so an interrupt during startup still sets g_stop and the loop
        // below ends at once.
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        sandbox.start();
        std::printf("halvora-sandbox: web service at %s (database %s)\n", sandbox.baseUrl().c_str(), options.dbPath.c_str());
        if (sandbox.versionPort())
            std::printf("halvora-sandbox: version file at %s/app/Halvora/Quillon/version.txt = %s\n", sandbox.versionUrl().c_str(),
                        options.publishedBuild.c_str());
        std::printf("halvora-sandbox: demo shop user %s; text messages (codes) are printed below. Ctrl+C stops.\n",
                    halvora::sandbox::kShopUserMobile);
        std::fflush(stdout);
        // Because of the 200 ms poll, stop follows an interrupt after at most about that long.
        while (!g_stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        sandbox.stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "halvora-sandbox: %s\n", e.what());
        return 1;
    }
    return 0;
}
