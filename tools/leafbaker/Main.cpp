// leafbaker: places the yard's leaves and bakes the leaf grid into a scene's sidecar.
//
//   leafbaker [--assets DIR] [--scene NAME] [--seed N] [--leaves N] [--out DIR]
//             [--min-leaf-size M] [--max-leaf-size M] [--sample-yard]
//
// Without --out it writes assets/scenes/NAME.leaves.bin and rewrites assets/scenes/NAME.json
// (each area polygon's leafCount set to the leaves placed in its area, the leaf world pointed
// at the sidecar). With --out DIR it writes DIR/scenes/NAME.json and DIR/scenes/NAME.leaves.bin
// and links every other asset into DIR, so `leafyard --assets DIR` plays the baked yard;
// --leaves N spreads N leaves over the areas in proportion to their polygons' counts.
// --sample-yard first writes the small sample yard as NAME into the asset folder (or DIR).

#include "engine/app/App.h"
#include "engine/app/SceneFile.h"
#include "engine/core/Asset.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/Log.h"
#include "tools/leafbaker/SampleYard.h"
#include "tools/leafbaker/YardBake.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr const char* Usage =
    "usage: leafbaker [--assets DIR] [--scene NAME] [--seed N] [--leaves N] [--out DIR]\n"
    "                 [--min-leaf-size M] [--max-leaf-size M] [--sample-yard] [--help]\n";

template <class T>
bool ParseNumber(std::string_view text, T& value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
    leafbaker::BakeOptions options;
    bool sampleYard = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        const auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string_view v;
        bool ok = true;
        if (flag == "--help") {
            std::fputs(Usage, stdout);
            return 0;
        } else if (flag == "--sample-yard") {
            sampleYard = true;
        } else if (flag == "--assets") {
            ok = value(v) && !v.empty();
            options.assetsDir = v;
        } else if (flag == "--scene") {
            ok = value(v) && !v.empty();
            options.scene = v;
        } else if (flag == "--out") {
            ok = value(v) && !v.empty();
            options.outDir = v;
        } else if (flag == "--seed") {
            ok = value(v) && ParseNumber(v, options.seed);
        } else if (flag == "--leaves") {
            std::int64_t n = 0;
            ok = value(v) && ParseNumber(v, n) && n >= 0;
            options.leaves = n;
        } else if (flag == "--min-leaf-size") {
            ok = value(v) && ParseNumber(v, options.minLeafSize) && options.minLeafSize > 0;
        } else if (flag == "--max-leaf-size") {
            ok = value(v) && ParseNumber(v, options.maxLeafSize) && options.maxLeafSize > 0;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "leafbaker: bad or incomplete flag %s\n%s", argv[i], Usage);
            return 2;
        }
    }
    if (options.minLeafSize > options.maxLeafSize) {
        std::fprintf(stderr, "leafbaker: --min-leaf-size is above --max-leaf-size\n");
        return 2;
    }
    options.assetsDir = engine::ResolveAssetFolder(options.assetsDir);

    try {
        if (sampleYard) leafbaker::SampleYard{}.Write(options.assetsDir, options.scene);
        const leafbaker::BakeReport report = leafbaker::BakeYard(options);
        for (const auto& area : report.areas) {
            std::printf("%-12s %8lld leaves (asked %lld)\n", engine::EnumName(area.area).c_str(),
                        static_cast<long long>(area.placed), static_cast<long long>(area.requested));
        }
        std::printf("%lld leaves in all, %lld found no ground; grid %d x %d cells, %lld without ground, %lld leaves outside\n",
                    static_cast<long long>(report.leaves), static_cast<long long>(report.failed), report.columns, report.rows,
                    static_cast<long long>(report.grid.cellsWithoutGround), static_cast<long long>(report.grid.outOfGridLeaves));
        std::printf("wrote %s and %s in %.2f s\n", report.sidecarFile.c_str(), report.sceneFile.c_str(), report.seconds);
    } catch (const engine::SceneLoadError& e) {
        std::fprintf(stderr, "leafbaker: %s\n", e.what());
        return 2;
    } catch (const engine::AssetError& e) {
        std::fprintf(stderr, "leafbaker: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "leafbaker: %s\n", e.what());
        return 1;
    }
    return 0;
}
