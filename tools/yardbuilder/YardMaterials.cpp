/*
 * Builds the yard's material assets: one table holds a row of settings per surface, and a writer
 * turns the rows into JSON files under an asset root. The table is filled on the first call to All
 * and stays the same after that, so WriteAll and other callers read the same rows. WriteAll goes
 * through it in order, leaves out settings that are at their plain value, and stops at the first
 * file it can't write. A new surface needs both a path constant in the header and a row here,
 * since files are written from the rows alone.
 */
#include "tools/yardbuilder/YardMaterials.h"

#include "engine/json/Json.h"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace yardbuilder {

namespace {
constexpr const char* GrassTexture = "textures/yard/grass";
// An empty string, not a null pointer, because WriteAll reads the first character of the texture
// to decide whether to write the field.
constexpr const char* NoTexture = "";

// Keeps float noise out of the files: 0.45f widens to about 0.449999988, which times 1000 rounds
// to 450 and comes back as 0.45. Anything finer than three decimals is lost.
double Rounded(float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; }
}  // namespace

// The list is a function-local static, so it is built once, on first use, and the returned
// reference stays valid until the program ends.
const std::vector<YardMaterials::Entry>& YardMaterials::All() {
    // Lawn greens differ a little by area, so the player can read where one area ends; the
    // street-side neighbours are duller so the yard stands out.
    static const std::vector<Entry> entries = {
        {LawnFront, {0.45f, 0.58f, 0.25f, 1}, GrassTexture, 0, false},
        {LawnVerge, {0.52f, 0.60f, 0.27f, 1}, GrassTexture, 0, false},
        {LawnBack, {0.50f, 0.57f, 0.26f, 1}, GrassTexture, 0, false},
        {LawnSide, {0.47f, 0.56f, 0.29f, 1}, GrassTexture, 0, false},
        {LawnShed, {0.58f, 0.57f, 0.29f, 1}, GrassTexture, 0, false},
        {LawnOutside, {0.48f, 0.52f, 0.32f, 1}, GrassTexture, 0, false},
        {Paving, {0.80f, 0.75f, 0.68f, 1}, "textures/yard/paving", 0, false},
        {Concrete, {0.80f, 0.79f, 0.76f, 1}, "textures/yard/concrete", 0, false},
        {Asphalt, {0.34f, 0.34f, 0.36f, 1}, "textures/yard/concrete", 0, false},
        {Gravel, {0.82f, 0.77f, 0.70f, 1}, "textures/yard/gravel", 0, false},
        {Stone, {0.70f, 0.67f, 0.63f, 1}, "textures/yard/paving", 0, false},
        {Brick, {0.76f, 0.40f, 0.28f, 1}, "textures/yard/bricks", 0, false},
        {Siding, {0.94f, 0.90f, 0.80f, 1}, "textures/yard/siding", 0, false},
        {SidingBlue, {0.62f, 0.72f, 0.82f, 1}, "textures/yard/siding", 0, false},
        {SidingYellow, {0.95f, 0.84f, 0.56f, 1}, "textures/yard/siding", 0, false},
        {Roof, {0.46f, 0.30f, 0.25f, 1}, "textures/yard/roof", 0, false},
        {ShedRoof, {0.34f, 0.46f, 0.38f, 1}, "textures/yard/roof", 0, false},
        {Trim, {0.96f, 0.95f, 0.92f, 1}, NoTexture, 0, false},
        {Glass, {0.26f, 0.36f, 0.46f, 1}, NoTexture, 0, false},
        {FrontDoor, {0.52f, 0.18f, 0.14f, 1}, "textures/yard/wood", 0, false},
        {GarageDoor, {0.90f, 0.88f, 0.82f, 1}, "textures/yard/siding", 0, false},
        {Deck, {0.62f, 0.52f, 0.44f, 1}, "textures/yard/wood", 0, false},
        {ShedWood, {0.64f, 0.44f, 0.28f, 1}, "textures/yard/wood", 0, false},
        {BedWood, {0.62f, 0.46f, 0.32f, 1}, "textures/yard/wood", 0, false},
        {Soil, {0.95f, 0.90f, 0.85f, 1}, "textures/yard/soil", 0, false},
        {FencePaint, {0.95f, 0.93f, 0.88f, 1}, NoTexture, 0, false},
        {FencePickets, {0.97f, 0.95f, 0.90f, 1}, "textures/yard/fence", 0.5f, true},
        {GateMetal, {0.22f, 0.24f, 0.26f, 1}, NoTexture, 0, false},
        {Court, {1, 1, 1, 1}, "textures/yard/court", 0, false},
        {PoleMetal, {0.28f, 0.30f, 0.33f, 1}, NoTexture, 0, false},
        {Backboard, {0.96f, 0.96f, 0.96f, 1}, NoTexture, 0, false},
        {Rim, {0.92f, 0.38f, 0.10f, 1}, NoTexture, 0, false},
        {Bark, {1, 1, 1, 1}, "textures/yard/bark", 0, false},
        {CanopyOrange, {0.92f, 0.52f, 0.14f, 1}, GrassTexture, 0, false},
        {CanopyRed, {0.78f, 0.22f, 0.12f, 1}, GrassTexture, 0, false},
        {CanopyYellow, {0.95f, 0.76f, 0.22f, 1}, GrassTexture, 0, false},
        {CanopyGreen, {0.40f, 0.55f, 0.24f, 1}, GrassTexture, 0, false},
        {Shrub, {0.32f, 0.48f, 0.22f, 1}, GrassTexture, 0, false},
        {FlowersOrange, {0.97f, 0.58f, 0.16f, 1}, NoTexture, 0, false},
        {FlowersPurple, {0.58f, 0.32f, 0.62f, 1}, NoTexture, 0, false},
        {BinBody, {0.22f, 0.44f, 0.27f, 1}, NoTexture, 0, false},
        {BinLid, {0.16f, 0.34f, 0.20f, 1}, NoTexture, 0, false},
        {Rubber, {0.13f, 0.13f, 0.14f, 1}, NoTexture, 0, false},
        {Workbench, {0.70f, 0.55f, 0.38f, 1}, "textures/yard/wood", 0, false},
    };
    return entries;
}

bool YardMaterials::WriteAll(const std::string& assetRoot, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The error code overload doesn't throw, and ec is not looked at: if the directory is missing,
    // opening the first file fails and is reported below. Only this one directory is made, so a
    // path in the table must lie directly in materials/yard.
    fs::create_directories(fs::path(assetRoot) / "materials" / "yard", ec);
    for (const Entry& e : All()) {
        engine::JsonValue fields = engine::JsonValue::MakeObject();
        fields.Add("color", engine::JsonValue::Array{Rounded(e.color[0]), Rounded(e.color[1]), Rounded(e.color[2]),
                                                     Rounded(e.color[3])});
        if (*e.texture) fields.Add("texture", e.texture);
        // Only the fence pickets have a cutoff, 0.5, and only they are two-sided; in the other
        // files both fields are absent.
        if (e.alphaCutoff > 0) fields.Add("alphaCutoff", Rounded(e.alphaCutoff));
        if (e.twoSided) fields.Add("twoSided", true);
        engine::JsonValue document = engine::JsonValue::MakeObject();
        document.Add("type", "Material");
        document.Add("fields", std::move(fields));
        const fs::path file = fs::path(assetRoot) / (std::string(e.path) + ".json");
        // Binary mode keeps the line end a single '\n' on every platform, and trunc replaces what
        // an earlier run wrote.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << engine::Json::Write(document) << '\n';
        // A file that could not be opened also ends up here, as writing to it leaves the stream
        // failed. Files already written stay on disk, and a null error pointer just drops the
        // message.
        if (!out) {
            if (error) *error = "cannot write " + file.string();
            return false;
        }
    }
    return true;
}

}  // namespace yardbuilder
