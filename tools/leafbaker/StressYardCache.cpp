#include "tools/leafbaker/StressYardCache.h"

// The bake runs on a thread of its own while the calling thread prints its progress: the
// program has no world yet at that point, and the bake's own headless world is the only one.
// The line shows the elapsed time, redrawn in place on a terminal, and ends with what was
// baked; without a terminal it is a start line and an end line.

#include "engine/core/Asset.h"
#include "tools/leafbaker/YardBake.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>
#include <system_error>

namespace leafbaker {

namespace fs = std::filesystem;

namespace {

constexpr const char* Scene = "MainScene";

std::uint64_t HashText(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Removes the half-made bakes of `folder` left by runs that were stopped while baking (their
// process is gone); a bake still running in another process is left alone.
void RemoveAbandonedBakes(const fs::path& folder) {
    const std::string prefix = folder.filename().string() + ".partial-";
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix)) continue;
        const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ec);
    }
}

}  // namespace

std::string StressYardCache::DefaultFolder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/') return (fs::path(xdg) / "leafyard" / "stress-yards").string();
    const char* home = std::getenv("HOME");
    return (fs::path(home && *home ? home : "/tmp") / ".cache" / "leafyard" / "stress-yards").string();
}

std::string StressYardCache::Prepare(const std::string& sourceAssets, const std::string& cacheFolder, std::int64_t leaves,
                                     const std::function<void(const std::string&)>& progress) {
    const fs::path sourceScene = fs::path(sourceAssets) / "scenes" / (std::string(Scene) + ".json");
    const std::string sceneText = ReadFile(sourceScene);
    if (sceneText.empty()) throw BakeError(sourceScene.string() + ": the yard scene is missing or empty");
    const fs::path folder = fs::path(cacheFolder) / (std::to_string(leaves) + "-" + Hex(HashText(sceneText)));
    std::error_code ec;
    if (fs::exists(folder / "scenes" / (std::string(Scene) + ".leaves.bin"), ec)) return folder.string();

    fs::create_directories(cacheFolder, ec);
    if (ec) throw BakeError(cacheFolder + ": cannot make the cache folder (" + ec.message() + ")");
    RemoveAbandonedBakes(folder);
    const fs::path partial = folder.string() + ".partial-" + std::to_string(::getpid());
    fs::remove_all(partial, ec);
    BakeOptions options;
    options.assetsDir = sourceAssets;
    options.scene = Scene;
    options.outDir = partial.string();
    options.leaves = leaves;

    if (progress) progress("baking a yard of " + std::to_string(leaves) + " leaves into " + folder.string() + " (once)");
    const auto started = std::chrono::steady_clock::now();
    std::future<BakeReport> bake = std::async(std::launch::async, [options] { return BakeYard(options); });
    while (bake.wait_for(std::chrono::milliseconds(250)) != std::future_status::ready) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        char line[96];
        std::snprintf(line, sizeof line, "baking %lld leaves: %.1f s", static_cast<long long>(leaves), seconds);
        if (progress) progress(line);
    }
    BakeReport report;
    try {
        report = bake.get();
    } catch (...) {
        fs::remove_all(partial, ec);
        throw;
    }
    fs::rename(partial, folder, ec);
    if (ec) {
        // Another run may have baked the same yard meanwhile; theirs is as good as ours.
        fs::remove_all(partial);
        if (!fs::exists(folder / "scenes" / (std::string(Scene) + ".leaves.bin"))) {
            throw BakeError(folder.string() + ": cannot put the baked yard in place (" + ec.message() + ")");
        }
    }
    char done[160];
    std::snprintf(done, sizeof done, "baked %lld leaves (%d x %d cells) in %.1f s", static_cast<long long>(report.leaves),
                  report.columns, report.rows, report.seconds);
    if (progress) progress(done);
    return folder.string();
}

bool StressYardCache::PrepareFromCommandLine(const engine::CommandLine& options, std::string& error) {
    if (!options.stressLeaves) return true;
    const std::string source = engine::Assets::Root();
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    bool redrawing = false;
    const auto progress = [&](const std::string& line) {
        const bool running = line.starts_with("baking ") && line.find(": ") != std::string::npos;
        if (running && !terminal) return;  // without a terminal: the first and the last line only
        if (running) {
            std::fprintf(stderr, "\r%s   ", line.c_str());
            redrawing = true;
        } else {
            std::fprintf(stderr, "%s%s\n", redrawing ? "\r" : "", line.c_str());
            redrawing = false;
        }
        std::fflush(stderr);
    };
    try {
        const std::string folder = Prepare(source, DefaultFolder(), *options.stressLeaves, progress);
        engine::Assets::SetRoot(folder);
        engine::Assets::ClearCache();
        return true;
    } catch (const std::exception& e) {
        if (redrawing) std::fputc('\n', stderr);
        error = std::string("cannot bake the stress yard: ") + e.what();
        return false;
    }
}

}  // namespace leafbaker
