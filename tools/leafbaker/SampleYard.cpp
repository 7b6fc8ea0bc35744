/*
 * Writes a small playable scene as JSON text, along with the material files it names. The area
 * objects, the references to them and the leaf types are built as strings first and then spliced
 * into one large literal. No JSON library checks the result, so commas, brackets, object ids and
 * material paths have to agree by hand across the pieces. Existing files of the same names are
 * overwritten.
 */
#include "tools/leafbaker/SampleYard.h"

#include "engine/core/EnumInfo.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace leafbaker {

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the line ends the same on every platform. The flush comes before the check so
// that a failure while writing buffered text is seen here and not lost in the destructor; a file
// that could not be opened fails the same check.
void WriteFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << text;
    if (!out.flush()) throw std::runtime_error(file.string() + ": cannot be written");
}

// to_string gives six decimals, which are trimmed: -9.500000 becomes -9.5, and 7.000000 becomes 7.
// and then 7. Trimming stops at the point, so the zero in 30 survives.
std::string Num(float v) {
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

// The area rectangles: x from, x to, z from, z to (the ground spans x ±30, z ±20).
struct Rect {
    game::LeafArea area;
    float x0, x1, z0, z1;
};
// The rectangles stay 2 units inside the ground's edge and leave a strip between z -1 and 1 that
// belongs to no area. Neighbours in a row share their edges without overlapping.
constexpr Rect Areas[] = {
    {game::LeafArea::MenLang, -28, -14, -18, -1},     {game::LeafArea::RuKou, -14, 0, -18, -1},
    {game::LeafArea::CheDao, 0, 14, -18, -1},         {game::LeafArea::CheKu, 14, 28, -18, -1},
    {game::LeafArea::LanQiuChang, -28, -8, 1, 18},    {game::LeafArea::QianYuan, -8, 12, 1, 18},
    {game::LeafArea::GongJuPeng, 12, 28, 1, 18},
};
constexpr const char* LeafColors[] = {"[0.85, 0.42, 0.1, 1]", "[0.78, 0.2, 0.08, 1]", "[0.9, 0.7, 0.15, 1]",
                                      "[0.55, 0.35, 0.15, 1]"};

}  // namespace

void SampleYard::Write(const std::string& assetFolder, const std::string& scene) const {
    const fs::path root(assetFolder);
    // The four materials are matched by number with the four leaf types built further down, so
    // both loops and LeafColors must keep the same count.
    for (int k = 0; k < 4; ++k) {
        WriteFile(root / "materials" / "sample" / ("leaf_" + std::to_string(k) + ".json"),
                  std::string(R"({"type": "Material", "fields": {"color": )") + LeafColors[k] + R"(, "twoSided": true}})" "\n");
    }
    WriteFile(root / "materials" / "sample" / "ground.json",
              R"({"type": "Material", "fields": {"color": [0.3, 0.5, 0.22, 1]}})" "\n");
    WriteFile(root / "materials" / "sample" / "shed.json",
              R"({"type": "Material", "fields": {"color": [0.6, 0.55, 0.5, 1]}})" "\n");

    std::string areas;
    std::string refs;
    // The count has to match the entries of Areas.
    for (int i = 0; i < 7; ++i) {
        const Rect& r = Areas[i];
        // The object stands at the centre of its rectangle and the polygon is given relative to
        // it. For MenLang, x from -28 to -14 gives centre -21 and half width 7, and z from -18 to
        // -1 gives -9.5 and 8.5.
        const float cx = (r.x0 + r.x1) / 2, cz = (r.z0 + r.z1) / 2, hx = (r.x1 - r.x0) / 2, hz = (r.z1 - r.z0) / 2;
        // The areas take the ids 11 to 17, which must stay clear of the fixed ids in the text
        // below (1 to 5, 10, 20, 21 and 30).
        const std::string id = std::to_string(11 + i);
        if (i > 0) {
            areas += ",\n";
            refs += ", ";
        }
        // The corners run round the rectangle in order, so the outline does not cross itself. The
        // leaf count is looked up by the enum's value and not by i, so the rows of Areas can be
        // reordered freely.
        areas += R"(       {"name": ")" + engine::EnumName(r.area) + R"(", "id": )" + id + R"(, "position": [)" + Num(cx) +
                 ", 0, " + Num(cz) + R"(], "components": [{"type": "LeafSpawnArea", "fields": {"leafArea": ")" +
                 engine::EnumName(r.area) + R"(", "leafCount": )" +
                 std::to_string(leafCounts[static_cast<std::size_t>(r.area)]) + R"(, "localPoints": [[)" + Num(-hx) + ", " +
                 Num(-hz) + "], [" + Num(-hx) + ", " + Num(hz) + "], [" + Num(hx) + ", " + Num(hz) + "], [" + Num(hx) + ", " +
                 Num(-hz) + "]]}}]}";
        refs += R"({"ref": )" + id + "}";
    }
    std::string leafTypes;
    for (int k = 0; k < 4; ++k) {
        if (k > 0) leafTypes += ", ";
        leafTypes += R"({"mesh": "builtin/leaf", "materials": ["materials/sample/leaf_)" + std::to_string(k) + R"("]})";
    }
    // This piece goes between the player's position and its children, and brings its own trailing
    // comma, so the JSON stays valid with it or without it.
    const std::string playerState = withPlayerState ? R"(
     "components": [{"type": "PlayerManager", "fields": {
       "activeLeafAreaOrder": ["MenLang", "RuKou", "CheDao", "CheKu", "LanQiuChang", "QianYuan", "GongJuPeng"]}}],)"
                                                    : "";
    // The ground box is 1 high and centred at -0.5, so its top lies at height 0, where the areas
    // are. The raised bed adds ground up to 0.3 inside CheDao, and the shed puts an Obstacle
    // surface inside LanQiuChang, which gives a bake both uneven ground and a blocked spot to deal
    // with.
    const std::string text = R"({
  "objects": [
    {"name": "Lighting", "id": 1, "components": [
      {"type": "SceneLighting", "fields": {"skyColor": [0.6, 0.75, 0.9, 1.0], "ambientColor": [0.4, 0.4, 0.42, 1.0]}}]},
    {"name": "Sun", "id": 2, "rotation": [50, -30, 0],
     "components": [{"type": "Light", "fields": {"type": "Directional", "color": [1.0, 0.96, 0.88, 1.0], "intensity": 1.0}}]},
    {"name": "Ground", "id": 3, "layer": "Ground", "position": [0, -0.5, 0], "scale": [60, 1, 40],
     "components": [{"type": "MeshRenderer", "fields": {"mesh": "builtin/box", "materials": ["materials/sample/ground"]}},
                    {"type": "BoxCollider"}]},
    {"name": "RaisedBed", "id": 4, "layer": "Ground", "position": [7, 0.15, -9], "scale": [4, 0.3, 3],
     "components": [{"type": "MeshRenderer", "fields": {"mesh": "builtin/box", "materials": ["materials/sample/ground"]}},
                    {"type": "BoxCollider"}]},
    {"name": "Shed", "id": 5, "layer": "Obstacle", "position": [-18, 1.5, 9], "scale": [5, 3, 5],
     "components": [{"type": "MeshRenderer", "fields": {"mesh": "builtin/box", "materials": ["materials/sample/shed"]}},
                    {"type": "BoxCollider"}]},
    {"name": "LeafAreas", "id": 10, "children": [
)" + areas + R"(
    ]},
    {"name": "Player", "id": 20, "tag": "Player", "position": [)" + Num(playerX) + ", 0, " + Num(playerZ) + "]," + playerState + R"(
     "children": [
       {"name": "Main Camera", "id": 21, "tag": "MainCamera", "position": [0, 1.6, 0], "rotation": [20, 0, 0],
        "components": [{"type": "Camera", "fields": {"fieldOfView": 60, "nearClipPlane": 0.1, "farClipPlane": 200}}]}]},
    {"name": "LeafManager", "id": 30, "components": [{"type": "LeafManager", "fields": {
      "polygonSpawnAreas": [)" + refs + R"(],
      "groundLayer": 256,
      "renderDormantLeaves": true,
      "leafTypes": [)" + leafTypes + R"(]}}]}
  ]
}
)";
    // The scene is written last, so if a material cannot be written, the exception leaves before
    // the scene file is touched.
    WriteFile(root / "scenes" / (scene + ".json"), text);
}

}  // namespace leafbaker
