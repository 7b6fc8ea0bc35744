// The scene-file reader: any text builds objects or is refused with an error naming the file
// (never a crash, however deep or odd the document), and the objects it builds write back to
// a document that builds again. Component and asset types are the game's own; assets resolve
// against an empty folder, so a reference to one is refused like a missing file.

#include "engine/app/App.h"
#include "engine/app/SceneFile.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/json/Json.h"
#include "game/app/GameModule.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

// Builds the document's objects into a fresh inert scene; false when the reader refused it.
bool Build(engine::World& world, const engine::JsonValue& document, std::vector<engine::GameObject*>& roots) {
    const engine::JsonValue* objects = document.Find("objects");
    if (!objects) return false;
    const engine::SceneId scene = world.CreateScene("Fuzz", engine::SceneState::Inert);
    engine::SceneBuilder builder(world, scene, "fuzz.json");
    try {
        builder.Begin(*objects);
        builder.BuildAll();
    } catch (const std::exception&) {
        builder.Abandon();
        world.UnloadScene(scene);
        return false;
    }
    roots = builder.Roots();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        engine::Log::SetEcho(false);
        engine::RegisterEngineTypes();
        game::RegisterGameTypes();
        const auto empty = std::filesystem::temp_directory_path() / "leafyard-fuzz-no-assets";
        std::filesystem::create_directories(empty);
        engine::Assets::SetRoot(empty.string());
        return true;
    }();
    (void)ready;
    engine::JsonValue document;
    try {
        document = engine::Json::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const engine::JsonError&) {
        return 0;
    }
    engine::World world;
    std::vector<engine::GameObject*> roots;
    if (Build(world, document, roots)) {
        const std::string written = engine::Json::Write(engine::SceneWriter::Write(roots));
        std::vector<engine::GameObject*> again;
        fuzzing::Check(Build(world, engine::Json::Parse(written), again), "built objects write back to a scene that cannot be built");
        fuzzing::Check(again.size() == roots.size(), "a scene written back builds another number of objects");
    }
    engine::Log::Clear();
    engine::Assets::ClearCache();
    return 0;
}
