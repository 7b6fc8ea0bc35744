#pragma once

// The yards the leaf-world benchmarks measure, baked when first needed from the shipped scene's
// layout (or the sample yard's when the shipped scene has no leaf world) into a temp folder
// that is removed at exit. The bake times are printed on standard error.

#include "engine/app/SceneManager.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "game/foundation/EventSystemManager.h"
#include "game/leafworld/LeafManager.h"
#include "game/player/PlayerManager.h"
#include "tools/leafbaker/SampleYard.h"
#include "tools/leafbaker/YardBake.h"

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace benchyards {

namespace fs = std::filesystem;

// Frame time of the measured runs, as in a headless game.
constexpr float FrameSeconds = 1.0f / 30.0f;

// The yards measured: the shipped scene's own counts, and two stress sizes of its layout.
// A size of 0 is the shipped scene's own counts; Empty bakes the layout without leaves.
namespace sizes {
enum YardSize : int { Shipped = 0, Leaves30k = 30000, Leaves1M = 1000000, Empty = -1 };
}  // namespace sizes
using namespace sizes;

struct BakedYard {
    std::string root;  // asset folder that holds the baked scene
    std::string scene;
    std::int64_t leaves = 0;
};

class Yards {
public:
    static Yards& Get() {
        static Yards yards;
        return yards;
    }
    ~Yards() {
        std::error_code ec;
        fs::remove_all(_temp, ec);
    }

    const BakedYard& Of(int size) {
        auto found = _yards.find(size);
        if (found != _yards.end()) return found->second;
        leafbaker::BakeOptions options;
        options.assetsDir = _source;
        options.scene = _scene;
        options.seed = 1;
        if (size != Shipped) options.leaves = size == Empty ? 0 : size;
        options.outDir = (fs::path(_temp) / ("yard" + std::to_string(size))).string();
        const leafbaker::BakeReport report = leafbaker::BakeYard(options);
        std::fprintf(stderr, "baked %s with %lld leaves (%d x %d cells) in %.2f s\n", _scene.c_str(),
                     static_cast<long long>(report.leaves), report.columns, report.rows, report.seconds);
        return _yards.emplace(size, BakedYard{options.outDir, _scene, report.leaves}).first->second;
    }
    const std::string& Temp() const { return _temp; }

private:
    Yards() {
        std::string pattern = (fs::temp_directory_path() / "leafyard-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        _temp = pattern;
        const std::string shipped = std::string(LEAFYARD_ASSET_DIR) + "/scenes/MainScene.json";
        std::ifstream in(shipped);
        std::stringstream text;
        text << in.rdbuf();
        if (text.str().find("\"LeafManager\"") != std::string::npos) {
            _source = LEAFYARD_ASSET_DIR;
            _scene = "MainScene";
        } else {
            _source = _temp + "/sample";
            _scene = "Sample";
            leafbaker::SampleYard{}.Write(_source, _scene);
        }
        std::fprintf(stderr, "layout: %s from %s\n", _scene.c_str(), _source.c_str());
    }

    std::string _temp;
    std::string _source;
    std::string _scene;
    std::map<int, BakedYard> _yards;
};

// ---- a running yard ------------------------------------------------------------------------

// The baked scene loaded into a world with a save file of its own, its first frame run.
class RunningYard {
public:
    explicit RunningYard(int size, const std::string& saveName = "bench") : yard(Yards::Get().Of(size)) {
        leafbaker::RegisterBakerTypes();
        engine::Log::SetMinimumEchoLevel(engine::LogLevel::Warning);
        const std::string folder = Yards::Get().Temp() + "/save-" + saveName;
        fs::remove_all(folder);
        store = engine::KeyValueStore::Open(folder + "/leafyard.sqlite3");
        engine::Prefs::SetStore(store.get());
        engine::Assets::SetRoot(yard.root);
        engine::Assets::ClearCache();
        world = std::make_unique<engine::World>();
        engine::SceneManager::LoadNow(*world, yard.scene);
        world->RunFrame(FrameSeconds);
        manager = game::LeafManager::Instance();
        player = game::PlayerManager::Instance();
        camera = engine::Camera::Main();
        if (player) {
            player->saveOnApplicationQuit = false;
            player->saveOnApplicationPause = false;
        }
    }
    ~RunningYard() {
        world.reset();
        engine::Prefs::SetStore(nullptr);
    }

    void MakeActive(game::LeafArea area) { game::EventSystemManager::OnActiveLeafAreaChanged.Invoke(area, true, 0, 0); }

    const BakedYard& yard;
    std::unique_ptr<engine::KeyValueStore> store;
    std::unique_ptr<engine::World> world;
    game::LeafManager* manager = nullptr;
    game::PlayerManager* player = nullptr;
    engine::Camera* camera = nullptr;
};

}  // namespace benchyards
