/*
 * Builds the yard in one pass of Run: it reads the player's tuning from an existing scene, fills
 * one MeshBuilder per part of the yard, writes those meshes and the materials, then assembles a
 * tree of scene objects and writes it out as JSON. The Build functions only draw, and AddYard lays
 * matching collision boxes from the same YardLayout numbers, so a change to a shape usually has to
 * be made in both places. Ids are handed out in creation order, which makes the order of the Add
 * calls in Run part of the output. The finished roots, the meshes, the player's settings and the
 * id counter are the state the steps share. Summary reads the meshes afterwards, so it is meant to
 * follow Run.
 */
#include "tools/yardbuilder/YardBuilder.h"

#include "engine/json/Json.h"
#include "tools/yardbuilder/YardLayout.h"
#include "tools/yardbuilder/YardLeafWorldSettings.h"
#include "tools/yardbuilder/YardMaterials.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

// The yard is drawn by a handful of meshes built here (terrain, house, porch, garage, path
// stairs, court, shed, beds, fence, the neighbours' hedges and houses), each one object with
// one renderer, while its collisions are plain boxes on child objects: boxes are exact, cheap
// for the character controller and easy to read in the scene file. Only the terrain collides
// through its mesh, because its heights are what the leaves lie on.
//
// The scene file is written directly as JSON rather than through live components, so the
// builder needs none of the game's classes and the file holds only what differs from their
// defaults; the yard's tests load it through the real loader and catch any field name that
// does not match.

namespace yardbuilder {

using engine::JsonValue;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using L = YardLayout;
using M = YardMaterials;

namespace {

// Face masks for blocks. A block sunk into the ground or standing on something needs no bottom,
// and one that is also covered from above needs its four sides alone.
constexpr unsigned NoBottom = MeshBuilder::AllFaces & ~MeshBuilder::Bottom;
constexpr unsigned Sides = MeshBuilder::Left | MeshBuilder::Right | MeshBuilder::Front | MeshBuilder::Back;
constexpr Vector2 Tile1{1, 1};
constexpr Vector2 Tile2{2, 2};
constexpr Vector2 BrickTile{2, 1};

// The component type names as they are written into the scene. They are strings because the
// builder does not include the classes, so a renamed class has to be renamed here by hand.
constexpr const char* LeafManagerType = "LeafManager";
constexpr const char* SpawnAreaType = "LeafSpawnArea";
// The layer mask of the ground the leaves lie on: layer 8, "Ground".
constexpr std::int64_t GroundLayerMask = 1 << 8;

float Radians(float degrees) { return degrees * engine::math::Deg2Rad; }

// A gable roof over `r` with its ridge along x, its slabs `thickness` thick.
void AddGableRoof(MeshBuilder& m, const char* material, const L::Rect& r, float eaves, float pitch,
                  float westOverhang, float eastOverhang, float eaveOverhang, float thickness) {
    // The rise of each slope is half the depth times the tangent of the pitch. A house 10 m deep
    // with eaves at 3.4 and a pitch of 30 degrees gets its ridge at 3.4 + 5 * 0.577 = 6.29.
    const float half = r.Depth() * 0.5f;
    const float zMid = r.CenterZ();
    const float t = std::tan(Radians(pitch));
    const float ridge = eaves + half * t;
    const float xw = r.x0 - westOverhang, xe = r.x1 + eastOverhang;
    // Measured along the slope, not on the ground: 5 m of half depth plus 0.4 m of overhang at 30
    // degrees gives a slab 5.4 / 0.866 = 6.24 m long.
    const float length = (half + eaveOverhang) / std::cos(Radians(pitch));
    const float s = std::sin(Radians(pitch)), c = std::cos(Radians(pitch));
    for (int side = 0; side < 2; ++side) {
        const float sign = side == 0 ? 1.0f : -1.0f;  // south slope rises northwards
        // The slab's own axes: along climbs from eave to ridge and up is its outward normal. Their
        // dot product is c*s - s*c = 0 for either sign, as LookRotation needs two perpendicular
        // directions to keep the slab true.
        const Vector3 up{0, c, -sign * s};
        const Vector3 along{0, s, sign * c};
        const float eaveZ = side == 0 ? r.z0 - eaveOverhang : r.z1 + eaveOverhang;
        const float eaveY = eaves - eaveOverhang * t;
        // The middle of the slab's underside. The overhang drops at the same slope as the roof, so
        // the underside passes exactly through the top of the wall at the eaves height and meets
        // the gable triangles.
        const Vector3 bottomMid{(xw + xe) * 0.5f, (eaveY + ridge) * 0.5f, (eaveZ + zMid) * 0.5f};
        // Set again on both passes, because the fascia board at the end of the first pass leaves
        // Trim as the current material.
        m.UseMaterial(material);
        // The box is centred on its position, so it is lifted by half its thickness along the
        // normal to leave its underside on the line worked out above. Its sizes are x width,
        // thickness and slope length, in the order of the rotated axes.
        m.AddBox(bottomMid + up * (thickness * 0.5f), {xe - xw, thickness, length},
                 engine::math::LookRotation(along, up), Tile1);
        // A white fascia board along the eave.
        m.UseMaterial(M::Trim);
        m.AddBeam({xw, eaveY - 0.08f, eaveZ}, {xe, eaveY - 0.08f, eaveZ}, 0.05f, 0.2f, Tile1);
    }
}

// The two gable triangles of such a roof, west and east.
void AddGableEnds(MeshBuilder& m, const L::Rect& r, float eaves, float pitch) {
    // The same ridge formula as AddGableRoof, so both must be given the same rectangle, eaves and
    // pitch or the triangles will not meet the slabs. The material is whichever the caller set
    // last; AddGableRoof ends on Trim, which is why the ends are added before the roof.
    const float ridge = eaves + r.Depth() * 0.5f * std::tan(Radians(pitch));
    m.AddGable({r.x0, eaves, r.z0}, {r.x0, eaves, r.z1}, {r.x0, ridge, r.CenterZ()}, {-1, 0, 0}, {0, 0, 1}, Tile1);
    m.AddGable({r.x1, eaves, r.z0}, {r.x1, eaves, r.z1}, {r.x1, ridge, r.CenterZ()}, {1, 0, 0}, {0, 0, 1}, Tile1);
}

// What fills an opening in a wall: glass with a sill and cross bars, or a door with a knob.
enum class Opening { Window, Door };

// An opening set in a wall: `center` is on the wall's outer face, `outward` one of ±x, ±z,
// framed in white.
void AddWindow(MeshBuilder& m, const Vector3& center, const Vector3& outward, float width, float height,
               const char* paneMaterial = M::Glass, Opening kind = Opening::Window) {
    const bool door = kind == Opening::Door;
    // The direction of the wall itself: x for a wall facing north or south, z for one facing east
    // or west.
    const Vector3 along = outward.z != 0 ? Vector3{1, 0, 0} : Vector3{0, 0, 1};
    // Adds one piece in the wall's own terms: a runs along the wall, y is measured from the centre
    // of the opening, and d is the distance out from the face, negative into the wall.
    const auto slab = [&](float a0, float a1, float y0, float y1, float d0, float d1) {
        const Vector3 p = center + along * a0 + Vector3{0, y0, 0} + outward * d0;
        const Vector3 q = center + along * a1 + Vector3{0, y1, 0} + outward * d1;
        // The corners are sorted because outward can point to the negative side. With outward at
        // -z, depths -0.04 and 0.015 become z offsets +0.04 and -0.015, the wrong way round for a
        // min and max corner.
        m.AddBlock(glm::min(p, q), glm::max(p, q), Tile1);
    };
    const float hw = width * 0.5f, hh = height * 0.5f, f = 0.08f;
    m.UseMaterial(paneMaterial);
    // No hole is cut in the wall, so the pane has to stand 1.5 cm in front of the face to be seen.
    // The cross bars at 3 cm and the frame at 5 cm stand further out again, so that no two front
    // faces share a plane.
    slab(-hw, hw, -hh, hh, -0.04f, 0.015f);
    m.UseMaterial(M::Trim);
    slab(-hw - f, hw + f, hh, hh + f, -0.04f, 0.05f);                 // head
    if (!door) slab(-hw - f * 1.5f, hw + f * 1.5f, -hh - f, -hh, -0.04f, 0.1f);  // sill
    slab(-hw - f, -hw, -hh, hh, -0.04f, 0.05f);                       // jambs
    slab(hw, hw + f, -hh, hh, -0.04f, 0.05f);
    if (!door) {
        slab(-0.02f, 0.02f, -hh, hh, -0.04f, 0.03f);  // cross bars
        slab(-hw, hw, -0.02f, 0.02f, -0.04f, 0.03f);
    } else {
        // The knob sits 12 to 18 cm from the edge on the positive side of along, level with the
        // centre of the door, which is 1.1 m up for a door 2.2 m high.
        slab(hw - 0.18f, hw - 0.12f, -0.05f, 0.05f, 0.0f, 0.07f);  // knob
    }
}

// A railing from `from` to `to` at deck height `deck`: two rails and balusters.
void AddRailing(MeshBuilder& m, const Vector3& from, const Vector3& to) {
    // The y of both ends is the height of the floor, and the rails and balusters are measured up
    // from there.
    m.UseMaterial(M::Trim);
    m.AddBeam(from + Vector3{0, 0.92f, 0}, to + Vector3{0, 0.92f, 0}, 0.09f, 0.06f, Tile1);
    m.AddBeam(from + Vector3{0, 0.12f, 0}, to + Vector3{0, 0.12f, 0}, 0.06f, 0.05f, Tile1);
    const float length = engine::math::Magnitude(to - from);
    // Rounded down, so the gaps are never narrower than 14 cm once there is at least one: 3 m
    // gives 21 gaps of 14.3 cm. The loop starts at 1 and stops before count, leaving both ends to
    // the posts or wall, and a railing too short for two gaps gets rails alone without any
    // division by zero.
    const int count = static_cast<int>(length / 0.14f);
    for (int i = 1; i < count; ++i) {
        const Vector3 p = from + (to - from) * (static_cast<float>(i) / static_cast<float>(count));
        // The baluster starts and ends inside the two rails, which hide its top and bottom, so
        // only its sides are drawn.
        m.AddBlock(p + Vector3{-0.02f, 0.12f, -0.02f}, p + Vector3{0.02f, 0.9f, 0.02f}, Tile1, Sides);
    }
}

}  // namespace

// ---- the plan of the areas -------------------------------------------------------------

const std::vector<YardBuilder::AreaPlan>& YardBuilder::Areas() {
    // Leaf counts follow the pacing of the yard (README, "Design notes: pacing"); the polygons
    // are sized so every area holds about 20 leaves per square metre. Each keeps clear of walls,
    // posts and tree trunks by at least 0.1 m, and of its neighbours.
    static const std::vector<AreaPlan> areas = {
        {"MenLang",
         {{-13.6f, -3.15f}, {-9.4f, -3.15f}, {-9.4f, -4.1f}, {-4.6f, -4.1f}, {-4.6f, -3.15f}, {-0.4f, -3.15f},
          {-0.4f, 1.8f}, {-13.6f, 1.8f}},
         L::HouseFloor, 1500},
        {"RuKou", {{-9.35f, -29.6f}, {-4.65f, -29.6f}, {-4.65f, -4.25f}, {-9.35f, -4.25f}}, L::Terrace, 2500},
        {"CheDao", {{5.15f, -29.6f}, {11.85f, -29.6f}, {11.85f, -4.05f}, {5.15f, -4.05f}}, L::Terrace * 0.5f, 4000},
        {"CheKu", {{4.4f, -3.95f}, {12.6f, -3.95f}, {12.6f, 11.6f}, {4.4f, 11.6f}}, L::GarageFloor, 3000},
        {"LanQiuChang", {{18.2f, -11.8f}, {35.8f, -11.8f}, {35.8f, 13.8f}, {18.2f, 13.8f}}, L::CourtTop, 9000},
        {"QianYuan", {{-38.0f, -29.2f}, {-10.15f, -29.2f}, {-10.15f, -7.0f}, {-38.0f, -7.0f}}, L::Terrace * 0.5f, 12000},
        {"GongJuPeng",
         {{-39.6f, 11.0f}, {-20.0f, 11.0f}, {-20.0f, 29.6f}, {-32.35f, 29.6f}, {-32.35f, 22.35f}, {-39.6f, 22.35f}},
         L::Terrace, 6000},
    };
    // Built on the first call and shared from then on, so AddLeafWorld and Summary see the same
    // plan. The second number of each point is z, and the height is a fixed level for the whole
    // area rather than a sample of the terrain.
    return areas;
}

// The area by the shoelace formula. The points may run either way round, because the sign is
// dropped at the end, but the outline must not cross itself. An empty list gives 0.
float YardBuilder::PolygonArea(const std::vector<Vector2>& points) {
    double sum = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vector2& a = points[i];
        // The remainder joins the last point back to the first, so the polygon is listed without
        // repeating its starting point.
        const Vector2& b = points[(i + 1) % points.size()];
        // Summed in double because the terms are large next to the result and partly cancel. The
        // RuKou rectangle, 4.7 m by 25.35 m, comes to 119.1 square metres.
        sum += static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x;
    }
    return static_cast<float>(std::fabs(sum) * 0.5);
}

// The order of the two defaults matters: the player's source falls back to the scene file after
// that has had its own default. With neither set, a build reads the player from the same file it
// later overwrites.
YardBuilder::YardBuilder(Options options) : _options(std::move(options)) {
    if (_options.sceneFile.empty()) _options.sceneFile = _options.assetRoot + "/scenes/MainScene.json";
    if (_options.playerSource.empty()) _options.playerSource = _options.sceneFile;
}

// ---- objects -----------------------------------------------------------------------------

std::unique_ptr<SceneObject> YardBuilder::NewObject(const std::string& name) {
    // Ids count up in order of creation, so a new object made halfway through shifts the id of
    // everything made after it.
    return std::make_unique<SceneObject>(name, _nextId++);
}

SceneObject& YardBuilder::AddObject(SceneObject& parent, const std::string& name) {
    // The parent takes ownership. Callers go on using the returned reference while they add more
    // children to the same parent.
    return parent.AddChild(NewObject(name));
}

// Turns two opposite corners into the centre and size a box collider is stored with. Corners from
// x = -1 to x = 3 become position 1 and size 4. The parents passed in here are left at the origin,
// so corners in yard coordinates serve as local ones; a parent that was moved would carry its
// boxes along.
SceneObject& YardBuilder::AddBoxCollider(SceneObject& parent, const std::string& name, const std::string& layer,
                                         const Vector3& min, const Vector3& max) {
    SceneObject& o = AddObject(parent, name);
    o.SetLayer(layer).SetPosition((min + max) * 0.5f);
    JsonValue fields = JsonValue::MakeObject();
    fields.Add("size", SceneObject::Vector(max - min));
    o.AddComponent("BoxCollider", std::move(fields));
    return o;
}

SceneObject& YardBuilder::AddMeshObject(SceneObject& parent, const std::string& name, const std::string& mesh,
                                        const MeshBuilder& builder) {
    SceneObject& o = AddObject(parent, name);
    JsonValue materials = JsonValue::MakeArray();
    // Taken from the builder in its own order, so that the renderer's list goes with the mesh
    // written from the same builder.
    for (const std::string& material : builder.Materials()) materials.Push(material);
    JsonValue fields = JsonValue::MakeObject();
    // Names the mesh without its extension. WriteMesh puts the file in this folder as the same
    // name plus .obj, so the two paths have to change together.
    fields.Add("mesh", "meshes/yard/" + mesh);
    fields.Add("materials", std::move(materials));
    o.AddComponent("MeshRenderer", std::move(fields));
    return o;
}

// For small parts drawn with a built-in mesh instead of one written here. Position, scale and
// rotation are relative to the parent, rotation is in degrees, and no collider is added.
SceneObject& YardBuilder::AddShape(SceneObject& parent, const std::string& name, const std::string& mesh,
                                   const std::string& material, const Vector3& position, const Vector3& scale,
                                   const Vector3& rotation) {
    SceneObject& o = AddObject(parent, name);
    o.SetPosition(position).SetScale(scale).SetRotation(rotation);
    JsonValue fields = JsonValue::MakeObject();
    fields.Add("mesh", "builtin/" + mesh);
    fields.Add("materials", JsonValue::Array{material});
    o.AddComponent("MeshRenderer", std::move(fields));
    return o;
}

// ---- meshes ------------------------------------------------------------------------------

void YardBuilder::BuildHouse(MeshBuilder& m) const {
    const L::Rect& h = L::House;
    m.UseMaterial(M::Stone);
    // The plinth stands 8 cm proud of the walls and reaches 0.3 m below the terrace, so no gap
    // shows under the house where the ground dips.
    m.AddBlock({h.x0 - 0.08f, L::Terrace - 0.3f, h.z0 - 0.08f}, {h.x1 + 0.08f, L::HouseFloor, h.z1 + 0.08f}, Tile2,
               NoBottom);
    m.UseMaterial(M::Brick);
    // The walls are one closed ring of four sides: the plinth covers the bottom and the roof the
    // top.
    m.AddBlock({h.x0, L::HouseFloor, h.z0}, {h.x1, L::HouseEaves, h.z1}, BrickTile, Sides);
    m.UseMaterial(M::Siding);
    AddGableEnds(m, h, L::HouseEaves, L::HouseRoofPitch);
    AddGableRoof(m, M::Roof, h, L::HouseEaves, L::HouseRoofPitch, 0.4f, 0.15f, 0.3f, 0.16f);
    // Worked out again as in AddGableRoof, for the ridge cap and the chimney. The cap covers the
    // wedge that opens above the ridge, where the two slabs lean away from each other, and its
    // ends repeat the 0.4 and 0.15 overhangs passed to the roof.
    const float ridge = L::HouseEaves + h.Depth() * 0.5f * std::tan(Radians(L::HouseRoofPitch));
    m.UseMaterial(M::Roof);
    m.AddBlock({h.x0 - 0.4f, ridge + 0.05f, h.CenterZ() - 0.14f}, {h.x1 + 0.15f, ridge + 0.26f, h.CenterZ() + 0.14f},
               Tile1);
    // The chimney stands on the north slope.
    m.UseMaterial(M::Brick);
    // The shaft has no top face because the stone cap, 10 cm wider on each side, closes it.
    m.AddBlock({-15.3f, 5.0f, 9.2f}, {-14.3f, ridge + 1.1f, 10.2f}, BrickTile, Sides);
    m.UseMaterial(M::Stone);
    m.AddBlock({-15.4f, ridge + 1.1f, 9.1f}, {-14.2f, ridge + 1.25f, 10.3f}, Tile1);

    // Windows: y is measured to their centres.
    const float windowY = L::HouseFloor + 1.65f;
    for (float x : {-16.2f, -11.6f, -2.4f}) AddWindow(m, {x, windowY, h.z0}, {0, 0, -1}, 1.5f, 1.5f);
    AddWindow(m, {2.2f, windowY, h.z0}, {0, 0, -1}, 1.0f, 1.2f);
    // The centre is half the door's 2.2 m above the floor, which puts its foot exactly on the
    // floor. The back door does the same.
    AddWindow(m, {-7.0f, L::HouseFloor + 1.1f, h.z0}, {0, 0, -1}, 1.2f, 2.2f, M::FrontDoor, Opening::Door);
    for (float z : {5.0f, 11.0f}) AddWindow(m, {h.x0, windowY, z}, {-1, 0, 0}, 1.5f, 1.5f);
    AddWindow(m, {h.x1, windowY, 13.0f}, {1, 0, 0}, 1.0f, 1.2f);
    for (float x : {-15.0f, -10.5f, -3.5f, 1.0f}) AddWindow(m, {x, windowY, h.z1}, {0, 0, 1}, 1.5f, 1.5f);
    AddWindow(m, {-7.0f, L::HouseFloor + 1.1f, h.z1}, {0, 0, 1}, 1.0f, 2.2f, M::FrontDoor, Opening::Door);
}

void YardBuilder::BuildPorch(MeshBuilder& m) const {
    const L::Rect& p = L::Porch;
    const float deck = L::HouseFloor;
    m.UseMaterial(M::Deck);
    // The deck is solid down to 0.3 m below the terrace, like the plinth, and its top is level
    // with the house floor so that one walks straight in.
    m.AddBlock({p.x0, L::Terrace - 0.3f, p.z0}, {p.x1, deck, p.z1}, Tile1, NoBottom);
    // Two steps up from the path, the deck being the third: wooden treads, white risers.
    for (int i = 0; i < 2; ++i) {
        // Counted from the deck outwards: step 0 touches the deck and is two rises high, step 1
        // lies one tread further south and is one rise high. AddYard repeats this for the
        // colliders.
        const float z1 = p.z0 - L::PorchStepTread * static_cast<float>(i);
        const float top = L::Terrace + L::PorchStepRise * static_cast<float>(2 - i);
        const Vector3 lo{L::Path.x0, L::Terrace - 0.3f, z1 - L::PorchStepTread}, hi{L::Path.x1, top, z1};
        m.UseMaterial(M::Deck);
        // The same block is added twice with different faces, since each call draws in one
        // material: first the tread, then the risers and ends.
        m.AddBlock(lo, hi, Tile1, MeshBuilder::Top);
        m.UseMaterial(M::Trim);
        m.AddBlock(lo, hi, Tile1, Sides);
    }
    // Posts at the front corners and either side of the steps; a beam on top; the roof.
    const float postZ = p.z0 + 0.2f;
    // The two heights that set the slope of the roof: the top of the beam at the front and a line
    // on the house wall 0.37 m higher.
    const float beamTop = L::PorchRoof, wallTop = L::PorchRoof + 0.37f;
    m.UseMaterial(M::Trim);
    for (float x : {p.x0 + 0.2f, L::Path.x0 - 0.3f, L::Path.x1 + 0.3f, p.x1 - 0.2f}) {
        // The post stops where the beam begins, 0.24 m below its top, so its hidden top face is
        // left out.
        m.AddBlock({x - 0.09f, deck, postZ - 0.09f}, {x + 0.09f, beamTop - 0.24f, postZ + 0.09f}, Tile1, Sides);
    }
    m.AddBlock({p.x0 + 0.05f, beamTop - 0.24f, postZ - 0.11f}, {p.x1 - 0.05f, beamTop, postZ + 0.11f}, Tile1);
    const float front = p.z0 - 0.3f;
    // The slope is taken between the beam and the wall, then carried on for the half metre from
    // the posts to the front edge. The edge therefore hangs a little below the beam while the
    // underside still rests on it.
    const float slope = (wallTop - beamTop) / (p.z1 - postZ);
    const float frontY = beamTop - (postZ - front) * slope;
    const Vector3 along = engine::math::Normalized(Vector3{0, wallTop - frontY, p.z1 - front});
    // The cross product with +x gives the normal on the upper side: along (0, a, b) yields (0, b,
    // -a), which points up as long as the roof climbs towards +z.
    const Vector3 up = glm::cross(along, Vector3{1, 0, 0});
    m.UseMaterial(M::Roof);
    // Lifted by 0.06, half of the slab's 0.12 thickness, so that the underside and not the middle
    // lies on the line from beam to wall.
    m.AddBox(Vector3{p.CenterX(), (frontY + wallTop) * 0.5f, (front + p.z1) * 0.5f} + up * 0.06f,
             {p.Width() + 0.6f, 0.12f, engine::math::Magnitude(Vector3{0, wallTop - frontY, p.z1 - front})},
             engine::math::LookRotation(along, up), Tile1);
    // Railings round the deck, open at the steps.
    const float rx0 = p.x0 + 0.2f, rx1 = p.x1 - 0.2f;
    // The front railings end at the x of the two inner posts, which leaves the width of the steps
    // free. The side railings run from the corner posts back to the house wall.
    AddRailing(m, {rx0, deck, postZ}, {L::Path.x0 - 0.3f, deck, postZ});
    AddRailing(m, {L::Path.x1 + 0.3f, deck, postZ}, {rx1, deck, postZ});
    AddRailing(m, {rx0, deck, postZ}, {rx0, deck, p.z1});
    AddRailing(m, {rx1, deck, postZ}, {rx1, deck, p.z1});
}

void YardBuilder::BuildGarage(MeshBuilder& m) const {
    const L::Rect& g = L::Garage;
    const float w = L::GarageWall, base = L::Terrace - 0.3f;
    m.UseMaterial(M::Concrete);
    // The floor slab fills the whole footprint, and the walls below are sunk to the same depth
    // around its edge.
    m.AddBlock({g.x0, base, g.z0}, {g.x1, L::GarageFloor, g.z1}, Tile2, NoBottom);
    m.UseMaterial(M::Siding);
    m.AddBlock({g.x0, base, g.z0}, {g.x0 + w, L::GarageEaves, g.z1}, Tile1, NoBottom);
    m.AddBlock({g.x1 - w, base, g.z0}, {g.x1, L::GarageEaves, g.z1}, Tile1, NoBottom);
    // Fitted between the side walls rather than across them, so that no two wall faces lie in the
    // same plane at the corners.
    m.AddBlock({g.x0 + w, base, g.z1 - w}, {g.x1 - w, L::GarageEaves, g.z1}, Tile1, NoBottom);
    // The lintel is the only piece in the front; everything below it is the open doorway.
    m.AddBlock({g.x0 + w, L::GarageDoorTop, g.z0}, {g.x1 - w, L::GarageEaves, g.z0 + w}, Tile1, Sides);
    // The pitch of 25 degrees is written here and again in the next call, and both have to stay
    // equal for the gables to fill the roof.
    AddGableEnds(m, g, L::GarageEaves, 25.0f);
    AddGableRoof(m, M::Roof, g, L::GarageEaves, 25.0f, 0.0f, 0.4f, 0.4f, 0.14f);
    // A frame round the door opening.
    m.UseMaterial(M::Trim);
    // The frame reaches 4 cm out from the front and 1 cm into the wall, so its back face is buried
    // instead of fighting with the wall's surface.
    const float dz0 = g.z0 - 0.04f, dz1 = g.z0 + 0.01f;
    m.AddBlock({g.x0 + w - 0.12f, L::GarageFloor, dz0}, {g.x0 + w + 0.03f, L::GarageDoorTop + 0.12f, dz1}, Tile1);
    m.AddBlock({g.x1 - w - 0.03f, L::GarageFloor, dz0}, {g.x1 - w + 0.12f, L::GarageDoorTop + 0.12f, dz1}, Tile1);
    m.AddBlock({g.x0 + w - 0.12f, L::GarageDoorTop - 0.03f, dz0}, {g.x1 - w + 0.12f, L::GarageDoorTop + 0.12f, dz1},
               Tile1);
    for (float z : {4.0f, 8.5f}) AddWindow(m, {g.x1, 2.1f, z}, {1, 0, 0}, 1.2f, 0.9f);
    // Shelves along the back wall, above head height of the leaves below.
    m.UseMaterial(M::Workbench);
    for (float y : {1.45f, 2.05f}) m.AddBlock({5.0f, y, g.z1 - w - 0.42f}, {12.0f, y + 0.04f, g.z1 - w}, Tile1);
    for (float x : {5.1f, 8.5f, 11.9f}) {
        m.AddBlock({x - 0.03f, 1.25f, g.z1 - w - 0.05f}, {x + 0.03f, 2.1f, g.z1 - w}, Tile1);
    }
}

void YardBuilder::BuildPath(MeshBuilder& m) const {
    const L::Rect& p = L::Path;
    m.UseMaterial(M::Paving);
    for (int i = 0; i < 2; ++i) {
        // Each stair is a full block from below the street level up to its own height, one rise
        // for the first and two for the second. The landing behind them then reaches the terrace.
        const float z0 = L::StairsStart + L::StairTread * static_cast<float>(i);
        m.AddBlock({p.x0, -0.3f, z0}, {p.x1, L::StairRise * static_cast<float>(i + 1), z0 + L::StairTread}, Tile2,
                   NoBottom);
    }
    m.AddBlock({p.x0, -0.3f, L::StairsStart + 2 * L::StairTread}, {p.x1, L::Terrace, L::LandingEnd}, Tile2, NoBottom);
    // Low walls either side of the stairs hold the bank back.
    m.UseMaterial(M::Stone);
    // One wall lies just west of the path and the other just east, so the starting x differs by a
    // wall's width on one side only.
    for (float x0 : {p.x0 - L::CheekWallWidth, p.x1}) {
        m.AddBlock({x0, -0.3f, L::CheekWallSouth}, {x0 + L::CheekWallWidth, L::CheekWallTop, L::CheekWallNorth}, Tile2,
                   NoBottom);
    }
    // Brick pillars carry the entrance gate.
    for (float x0 : {L::EntranceGateX0 - 0.5f, L::EntranceGateX1}) {
        // Chosen anew for each pillar, because its stone cap changes the material. The pillars
        // take the half metre outside each end of the gate, where the fence runs in BuildFence
        // stop.
        m.UseMaterial(M::Brick);
        m.AddBlock({x0, -0.2f, L::Yard.z0 - 0.25f}, {x0 + 0.5f, 1.5f, L::Yard.z0 + 0.25f}, BrickTile, NoBottom);
        m.UseMaterial(M::Stone);
        m.AddBlock({x0 - 0.05f, 1.5f, L::Yard.z0 - 0.3f}, {x0 + 0.55f, 1.62f, L::Yard.z0 + 0.3f}, Tile1);
    }
}

void YardBuilder::BuildCourt(MeshBuilder& m) const {
    const L::Rect& c = L::Court;
    m.UseMaterial(M::Concrete);
    // Only the edge of the slab is drawn here; its top is the separate panel that follows, in its
    // own material.
    m.AddBlock({c.x0, L::Terrace - 0.2f, c.z0}, {c.x1, L::CourtTop, c.z1}, Tile2, Sides);
    m.UseMaterial(M::Court);
    // One panel spans the whole court, so its texture is stretched over it once instead of being
    // tiled.
    m.AddStretchedPanel({c.x0, L::CourtTop, c.z0}, {c.x1, L::CourtTop, c.z0}, {c.x1, L::CourtTop, c.z1},
                        {c.x0, L::CourtTop, c.z1}, {0, 1, 0});
    // Two hoops on posts behind the end lines, their boards 1.2 m inside the lines and the
    // rims 3.05 m above the court, as the painted lines expect.
    const float endLine = 12.0f, centerZ = c.CenterZ(), x = c.CenterX();
    for (int end = 0; end < 2; ++end) {
        // Lets one piece of code build both hoops. For the south end dir is -1, so the pole stands
        // 0.5 m beyond the slab, the board at centerZ - 10.8 and the centre of the rim at centerZ
        // - 10.425, nearer the middle of the court.
        const float dir = end == 0 ? -1.0f : 1.0f;  // towards this end
        const float line = centerZ + dir * endLine;
        const float poleZ = (end == 0 ? c.z0 : c.z1) + dir * 0.5f;
        const float boardZ = line - dir * 1.2f;
        const float rimZ = line - dir * 1.575f;
        const float rimY = L::CourtTop + L::RimHeight;
        m.UseMaterial(M::PoleMetal);
        // Starting 0.1 below the terrace, this height ends the pole at rimY + 0.45, level with the
        // top of the arm added next.
        m.AddCylinder({x, L::Terrace - 0.1f, poleZ}, 0.09f, rimY + 0.55f - L::Terrace, 12, Tile1);
        // The arm ends 3 cm behind the front of the board, inside its 5 cm thickness, so that no
        // gap shows between them.
        m.AddBeam({x, rimY + 0.4f, poleZ}, {x, rimY + 0.4f, boardZ + dir * 0.03f}, 0.1f, 0.1f, Tile1);
        m.AddBeam({x, rimY - 0.05f, poleZ}, {x, rimY + 0.35f, boardZ + dir * 0.5f}, 0.07f, 0.07f, Tile1);
        m.UseMaterial(M::Backboard);
        // The board's thickness extends away from the court, which is a lower z at one end and a
        // higher z at the other; min and max put the corners in order for both. The square on the
        // board does the same.
        m.AddBlock({x - 0.9f, rimY - 0.15f, std::min(boardZ, boardZ + dir * 0.05f)},
                   {x + 0.9f, rimY + 0.9f, std::max(boardZ, boardZ + dir * 0.05f)}, Tile1);
        m.UseMaterial(M::Rim);
        // The square starts 5 mm in front of the board so that the two surfaces do not flicker
        // through each other.
        const float face = boardZ - dir * 0.005f;
        m.AddBlock({x - 0.3f, rimY + 0.02f, std::min(face, face - dir * 0.01f)},
                   {x + 0.3f, rimY + 0.47f, std::max(face, face - dir * 0.01f)}, Tile1);
        m.AddTorus({x, rimY, rimZ}, 0.23f, 0.018f, 20, 6);
        m.AddBeam({x, rimY, boardZ}, {x, rimY, rimZ - dir * 0.22f}, 0.05f, 0.03f, Tile1);
        // The net: cords from the rim down to a narrower ring.
        m.UseMaterial(M::Trim);
        for (int i = 0; i < 10; ++i) {
            // Ten cords, 36 degrees apart. The lower end of each is turned a further 0.3 radians
            // and drawn in from 0.22 to 0.14 m, so the cords slant and the net narrows.
            const float a = 2.0f * engine::math::Pi * static_cast<float>(i) / 10.0f;
            const Vector3 top{x + std::cos(a) * 0.22f, rimY - 0.01f, rimZ + std::sin(a) * 0.22f};
            const Vector3 bottom{x + std::cos(a + 0.3f) * 0.14f, rimY - 0.42f, rimZ + std::sin(a + 0.3f) * 0.14f};
            m.AddBeam(top, bottom, 0.012f, 0.012f, Tile1);
        }
    }
}

void YardBuilder::BuildShed(MeshBuilder& m) const {
    const L::Rect& s = L::Shed;
    // The wall thickness is a local number here and is repeated as sw in AddYard; the colliders
    // fit only while both are 0.12.
    const float w = 0.12f, base = L::Terrace - 0.3f, eaves = L::ShedEaves;
    m.UseMaterial(M::Concrete);
    m.AddBlock({s.x0, base, s.z0}, {s.x1, L::ShedFloor, s.z1}, Tile2, NoBottom);
    m.UseMaterial(M::ShedWood);
    m.AddBlock({s.x0, base, s.z0}, {s.x0 + w, eaves, s.z1}, Tile1, NoBottom);
    m.AddBlock({s.x1 - w, base, s.z0}, {s.x1, eaves, s.z1}, Tile1, NoBottom);
    m.AddBlock({s.x0 + w, base, s.z1 - w}, {s.x1 - w, eaves, s.z1}, Tile1, NoBottom);
    // The front wall is made of three pieces round the doorway: one on each side down to the base,
    // and the lintel above ShedDoorTop.
    m.AddBlock({s.x0 + w, base, s.z0}, {L::ShedDoorX0, eaves, s.z0 + w}, Tile1, NoBottom);
    m.AddBlock({L::ShedDoorX1, base, s.z0}, {s.x1 - w, eaves, s.z0 + w}, Tile1, NoBottom);
    m.AddBlock({L::ShedDoorX0, L::ShedDoorTop, s.z0}, {L::ShedDoorX1, eaves, s.z0 + w}, Tile1, Sides);
    AddGableEnds(m, s, eaves, 25.0f);
    // The two door leaves stand open, swung in against the walls beside the opening.
    const float leaf = (L::ShedDoorX1 - L::ShedDoorX0) * 0.5f;
    // Each leaf is half the opening wide but, being open, takes that length along z behind the
    // front wall. It is 5 cm thick, 2 cm in from the edge of the doorway, and ends 5 cm below the
    // lintel.
    m.AddBlock({L::ShedDoorX0 + 0.02f, L::ShedFloor, s.z0 + w}, {L::ShedDoorX0 + 0.07f, L::ShedDoorTop - 0.05f, s.z0 + w + leaf},
               Tile1);
    m.AddBlock({L::ShedDoorX1 - 0.07f, L::ShedFloor, s.z0 + w}, {L::ShedDoorX1 - 0.02f, L::ShedDoorTop - 0.05f, s.z0 + w + leaf},
               Tile1);
    // Added after the wooden parts, because it changes the material to the roof and then to Trim.
    AddGableRoof(m, M::ShedRoof, s, eaves, 25.0f, 0.3f, 0.3f, 0.35f, 0.1f);
    m.UseMaterial(M::Trim);
    const float doorFront = s.z0 - 0.03f;
    m.AddBlock({L::ShedDoorX0 - 0.1f, L::ShedFloor, doorFront}, {L::ShedDoorX0, L::ShedDoorTop + 0.1f, s.z0 + 0.01f}, Tile1);
    m.AddBlock({L::ShedDoorX1, L::ShedFloor, doorFront}, {L::ShedDoorX1 + 0.1f, L::ShedDoorTop + 0.1f, s.z0 + 0.01f}, Tile1);
    m.AddBlock({L::ShedDoorX0 - 0.1f, L::ShedDoorTop, doorFront}, {L::ShedDoorX1 + 0.1f, L::ShedDoorTop + 0.1f, s.z0 + 0.01f},
               Tile1);
    AddWindow(m, {s.x1, 2.0f, 25.5f}, {1, 0, 0}, 1.0f, 0.8f);
    // A workbench along the back wall.
    m.UseMaterial(M::Workbench);
    const float benchTop = L::ShedFloor + 0.9f;
    // The bench keeps to x0 + 0.3 to x0 + 3.6 and 0.7 m out from the back wall. The Workbench
    // collider in AddYard repeats these numbers.
    m.AddBlock({s.x0 + 0.3f, benchTop - 0.06f, s.z1 - w - 0.7f}, {s.x0 + 3.6f, benchTop, s.z1 - w}, Tile1);
    for (float x : {s.x0 + 0.4f, s.x0 + 3.5f}) {
        for (float z : {s.z1 - w - 0.6f, s.z1 - w - 0.1f}) {
            // The legs stand on the floor and end under the bench top, so neither end is drawn.
            m.AddBlock({x - 0.04f, L::ShedFloor, z - 0.04f}, {x + 0.04f, benchTop - 0.06f, z + 0.04f}, Tile1, Sides);
        }
    }
}

void YardBuilder::BuildBeds(MeshBuilder& m) const {
    const float board = 0.08f;
    for (const L::Rect& r : L::Beds) {
        // The ground is sampled once, at the middle, so the bed stands level even on a slope. The
        // boards go 0.2 m deeper to cover the difference at the corners.
        const float g = Ground(r.CenterX(), r.CenterZ());
        const float top = g + L::BedHeight, soil = top - L::BedSoilDrop;
        m.UseMaterial(M::BedWood);
        m.AddBlock({r.x0, g - 0.2f, r.z0}, {r.x0 + board, top, r.z1}, Tile1, NoBottom);
        m.AddBlock({r.x1 - board, g - 0.2f, r.z0}, {r.x1, top, r.z1}, Tile1, NoBottom);
        m.AddBlock({r.x0 + board, g - 0.2f, r.z0}, {r.x1 - board, top, r.z0 + board}, Tile1, NoBottom);
        m.AddBlock({r.x0 + board, g - 0.2f, r.z1 - board}, {r.x1 - board, top, r.z1}, Tile1, NoBottom);
        m.UseMaterial(M::Soil);
        // Only the top of the soil can be seen inside the boards. AddPlants and the bed's collider
        // work out the same height from BedHeight and BedSoilDrop.
        m.AddBlock({r.x0 + board, soil - 0.1f, r.z0 + board}, {r.x1 - board, soil, r.z1 - board}, Tile1, MeshBuilder::Top);
    }
}

void YardBuilder::BuildFence(MeshBuilder& m) const {
    struct Run {
        // The direction of a run matters, because the side the rails go on is derived from it.
        // Swapping the two ends would turn the fence inside out.
        Vector2 from, to;  // along the fence line, in x and z
    };
    const L::Rect& y = L::Yard;
    // The four sides, broken at the two gates of the south fence.
    const Run runs[] = {
        {{y.x0, y.z0}, {L::EntranceGateX0 - 0.5f, y.z0}},
        {{L::EntranceGateX1 + 0.5f, y.z0}, {L::DrivewayGateX0, y.z0}},
        {{L::DrivewayGateX1, y.z0}, {y.x1, y.z0}},
        {{y.x1, y.z0}, {y.x1, y.z1}},
        {{y.x1, y.z1}, {y.x0, y.z1}},
        {{y.x0, y.z1}, {y.x0, y.z0}},
    };
    for (const Run& run : runs) {
        const Vector2 d = run.to - run.from;
        const float length = glm::length(d);
        // Rounded up, so panels are never wider than FencePanel apart from the tolerance: if that
        // were 2 m, a 9 m run would get 5 panels of 1.8 m. The small amount taken off keeps a
        // length that divides evenly from gaining a panel through rounding error.
        const int panels = std::max(1, static_cast<int>(std::ceil(length / L::FencePanel - 1e-4f)));
        // Needs a run with some length, since a zero one would be divided by here.
        const Vector2 dir = d / length;
        // A quarter turn of the direction. The south side runs along +x and gives +z, which points
        // into the yard.
        const Vector3 inward = Vector3{-dir.y, 0, dir.x};  // runs go round the yard anticlockwise seen from above
        std::vector<Vector3> posts;
        // One more post than panels, as both ends get one. Each post stands on the ground at its
        // own place, and the rails and pickets between two posts slope with them.
        for (int i = 0; i <= panels; ++i) {
            const Vector2 p = run.from + d * (static_cast<float>(i) / static_cast<float>(panels));
            posts.push_back({p.x, Ground(p.x, p.y), p.y});
        }
        m.UseMaterial(M::FencePaint);
        for (const Vector3& p : posts) {
            m.AddBlock(p + Vector3{-0.06f, -0.2f, -0.06f}, p + Vector3{0.06f, L::FenceHeight + 0.08f, 0.06f}, Tile1,
                       NoBottom);
            m.AddBlock(p + Vector3{-0.075f, L::FenceHeight + 0.08f, -0.075f}, p + Vector3{0.075f, L::FenceHeight + 0.13f, 0.075f},
                       Tile1);
        }
        for (std::size_t i = 0; i + 1 < posts.size(); ++i) {
            const Vector3 a = posts[i], b = posts[i + 1];
            // The rails sit 5 cm to the yard side of the line and the pickets 1 cm to the street
            // side, so that the pickets cover the rails when seen from outside.
            const Vector3 railOffset = inward * 0.05f;
            m.UseMaterial(M::FencePaint);
            for (float h : {0.25f, 0.9f}) {
                m.AddBeam(a + railOffset + Vector3{0, h, 0}, b + railOffset + Vector3{0, h, 0}, 0.035f, 0.07f, Tile1);
            }
            m.UseMaterial(M::FencePickets);
            const Vector3 o = -inward * 0.01f;
            // The panel starts 5 cm above the ground and faces outwards. Its corners follow the
            // ground at both posts, so on a slope it is a leaning four-sided shape and not a
            // rectangle.
            m.AddStretchedPanel(a + o + Vector3{0, 0.05f, 0}, b + o + Vector3{0, 0.05f, 0},
                                b + o + Vector3{0, L::FenceHeight, 0}, a + o + Vector3{0, L::FenceHeight, 0}, -inward);
        }
    }
    // The entrance gate: two picket leaves in a painted frame, closed.
    const float gz = y.z0;
    for (int leaf = 0; leaf < 2; ++leaf) {
        // Each leaf is 2.5 m wide by a number written here, so the pair fills 5 m from
        // EntranceGateX0. A different gate width in YardLayout needs this changed with it.
        const float x0 = L::EntranceGateX0 + 2.5f * static_cast<float>(leaf), x1 = x0 + 2.5f;
        // Drawn in by 3 cm at both ends, which leaves a gap of 6 cm between the leaves.
        const Vector3 a{x0 + 0.03f, Ground(x0, gz) + 0.05f, gz}, b{x1 - 0.03f, Ground(x1, gz) + 0.05f, gz};
        m.UseMaterial(M::FencePickets);
        m.AddStretchedPanel(a, b, b + Vector3{0, 1.2f, 0}, a + Vector3{0, 1.2f, 0}, {0, 0, -1});
        m.UseMaterial(M::FencePaint);
        for (float h : {0.2f, 0.95f}) m.AddBeam(a + Vector3{0, h, 0.04f}, b + Vector3{0, h, 0.04f}, 0.04f, 0.09f, Tile1);
        // The diagonal brace, from the lower rail at one end to the upper rail at the other.
        m.AddBeam(a + Vector3{0.05f, 0.2f, 0.04f}, b + Vector3{-0.05f, 0.95f, 0.04f}, 0.04f, 0.07f, Tile1);
    }
    // The driveway gate: a dark steel frame of bars, closed.
    m.UseMaterial(M::GateMetal);
    const float dx0 = L::DrivewayGateX0, dx1 = L::DrivewayGateX1;
    // One height for the whole gate, taken at its middle, so that the steel frame stays level.
    const float gy = Ground((dx0 + dx1) * 0.5f, gz);
    for (float x : {dx0, dx1}) m.AddBlock({x - 0.09f, gy - 0.2f, gz - 0.09f}, {x + 0.09f, gy + 1.45f, gz + 0.09f}, Tile1);
    for (float h : {0.12f, 1.3f}) {
        m.AddBlock({dx0 + 0.09f, gy + h - 0.04f, gz - 0.03f}, {dx1 - 0.09f, gy + h + 0.04f, gz + 0.03f}, Tile1);
    }
    // Bars every 15 cm, starting 0.2 m from the west post and stopping before the last 0.1 m. They
    // end at the centres of the two rails, which hide their ends.
    for (float x = dx0 + 0.2f; x < dx1 - 0.1f; x += 0.15f) {
        m.AddBlock({x - 0.015f, gy + 0.12f, gz - 0.015f}, {x + 0.015f, gy + 1.3f, gz + 0.015f}, Tile1, Sides);
    }
}

void YardBuilder::BuildNeighbours(MeshBuilder& m) const {
    // Hedges of the gardens next door behind the side and back fences, and across the street
    // a row of low garden walls, so the view over the fence is not empty.
    const L::Rect& y = L::Yard;
    m.UseMaterial(M::Shrub);
    // Both hedges are 1.4 m thick, so these offsets leave the same 0.8 m between each of them and
    // its fence.
    for (float x0 : {y.x0 - 2.2f, y.x1 + 0.8f}) {
        for (float z = y.z0 + 1.0f; z < y.z1; z += 6.0f) {
            // Blocks of 5.6 m every 6 m leave gaps of 0.4 m. The last one is cut off 1 m beyond
            // the back fence.
            const float z1 = std::min(z + 5.6f, y.z1 + 1.0f);
            // The lower of the two ends, so that a level block does not float at either of them
            // where the ground slopes.
            const float g = std::min(Ground(x0, z), Ground(x0, z1));
            // The sine varies the height between 1.45 and 1.95 m. It depends on position alone, so
            // each build gives the same hedge, which a random number would not.
            m.AddBlock({x0, g - 0.2f, z}, {x0 + 1.4f, g + 1.7f + 0.25f * std::sin(z), z1}, Tile2, NoBottom);
        }
    }
    for (float x = y.x0 - 2.2f; x < y.x1 + 2.2f; x += 6.0f) {
        const float g = Ground(x, y.z1 + 1.5f);
        m.AddBlock({x, g - 0.2f, y.z1 + 0.8f}, {x + 5.6f, g + 1.8f + 0.25f * std::cos(x), y.z1 + 2.2f}, Tile2, NoBottom);
    }
    // Across the street, a row of houses behind low garden walls, facing the yard.
    const char* sidings[] = {M::SidingBlue, M::Siding, M::SidingYellow, M::Brick, M::SidingBlue};
    for (int i = 0; i < 5; ++i) {
        // The five houses stand 26 m apart, at x = -52, -26, 0, 26 and 52.
        const float cx = -52.0f + 26.0f * static_cast<float>(i);
        const float gardenFront = L::FarSidewalkSouth - 0.35f;
        m.UseMaterial(M::Brick);
        // The two walls of each garden leave 4 m open in the middle, where the 2 m wide path to
        // the door runs.
        m.AddBlock({cx - 12.5f, -0.1f, gardenFront - 0.25f}, {cx - 2.0f, 0.7f, gardenFront}, BrickTile, NoBottom);
        m.AddBlock({cx + 2.0f, -0.1f, gardenFront - 0.25f}, {cx + 12.5f, 0.7f, gardenFront}, BrickTile, NoBottom);
        const L::Rect house{cx - 7.0f, -66.0f, cx + 7.0f, -56.0f};
        // The eaves alternate between 3.4 and 3.8 m so that neighbouring houses differ.
        const float eaves = 3.4f + 0.4f * static_cast<float>(i % 2);
        m.UseMaterial(sidings[i]);
        // This compares pointers, not text. It works because the array is filled from the same
        // M::Brick constant; a literal with the same text might not match.
        m.AddBlock({house.x0, -0.2f, house.z0}, {house.x1, eaves, house.z1}, sidings[i] == M::Brick ? BrickTile : Tile1,
                   Sides);
        AddGableEnds(m, house, eaves, 30.0f);
        AddGableRoof(m, i % 2 ? M::ShedRoof : M::Roof, house, eaves, 30.0f, 0.4f, 0.4f, 0.4f, 0.15f);
        for (float x : {cx - 4.5f, cx + 4.5f}) AddWindow(m, {x, 1.9f, house.z1}, {0, 0, 1}, 1.4f, 1.3f);
        AddWindow(m, {cx, 1.15f, house.z1}, {0, 0, 1}, 1.1f, 2.2f, M::FrontDoor, Opening::Door);
        m.UseMaterial(M::Paving);
        m.AddBlock({cx - 1.0f, -0.1f, house.z1}, {cx + 1.0f, 0.02f, gardenFront}, Tile2, MeshBuilder::Top);
    }
}

bool YardBuilder::WriteMesh(const std::string& name, const MeshBuilder& m, std::string* error) const {
    namespace fs = std::filesystem;
    // The folder the scene's mesh names point into. The overload with an error code does not
    // throw, and its result is not looked at, so success is decided by WriteObj alone.
    const fs::path folder = fs::path(_options.assetRoot) / "meshes" / "yard";
    std::error_code ec;
    fs::create_directories(folder, ec);
    return m.WriteObj((folder / (name + ".obj")).string(), "The yard's " + name + ", written by tools/yardbuilder", error);
}

// ---- the scene ---------------------------------------------------------------------------

bool YardBuilder::LoadPlayer(std::string* error) {
    // Keeps just the PlayerManager's fields from the old scene. The pointers found below lead into
    // this document, so it is declared outside the try block to outlive the search.
    JsonValue document;
    try {
        std::ifstream in(_options.playerSource, std::ios::binary);
        if (!in) {
            *error = _options.playerSource + ": cannot read the scene the player is kept from";
            return false;
        }
        std::ostringstream text;
        text << in.rdbuf();
        // Parse errors arrive as exceptions and are turned into a message with the file's name, so
        // the caller deals with one kind of failure. The error pointer has to be valid here.
        document = engine::Json::Parse(text.str());
    } catch (const std::exception& e) {
        *error = _options.playerSource + ": " + e.what();
        return false;
    }
    // The player's tuning is authored on its PlayerManager; the rest of the rig is ours.
    const JsonValue* player = nullptr;
    if (const JsonValue* objects = document.Find("objects"); objects && objects->IsArray()) {
        for (const JsonValue& o : objects->AsArray()) {
            const JsonValue* name = o.Find("name");
            // The search looks at root objects only and does not stop at a match, so of two roots
            // with this name the last one counts.
            if (name && name->IsString() && name->AsString() == "Player") player = &o;
        }
    }
    if (!player) {
        *error = _options.playerSource + ": no root object named \"Player\" to keep";
        return false;
    }
    // Starts empty, so a player without a PlayerManager, or one without a fields object, is no
    // error: the settings are then simply empty.
    _playerSettings = JsonValue::MakeObject();
    if (const JsonValue* components = player->Find("components"); components && components->IsArray()) {
        for (const JsonValue& c : components->AsArray()) {
            const JsonValue* type = c.Find("type");
            const JsonValue* fields = c.Find("fields");
            if (type && type->IsString() && type->AsString() == "PlayerManager" && fields && fields->IsObject()) {
                // Copied, because the document is gone once this function returns.
                _playerSettings = *fields;
            }
        }
    }
    return true;
}

void YardBuilder::AddEnvironment(std::vector<std::unique_ptr<SceneObject>>& roots) {
    auto lighting = NewObject("Lighting");
    {
        JsonValue fields = JsonValue::MakeObject();
        fields.Add("skyColor", JsonValue::Array{0.66, 0.78, 0.9, 1});
        fields.Add("ambientColor", JsonValue::Array{0.47, 0.44, 0.42, 1});
        lighting->AddComponent("SceneLighting", std::move(fields));
    }
    roots.push_back(std::move(lighting));

    // A low autumn afternoon sun from the south-west, so the house front and porch are lit.
    auto sun = NewObject("Sun");
    // Tilted 42 degrees down and turned 28 degrees from +z towards +x, which makes the light
    // travel north-east.
    sun->SetRotation({42, 28, 0});
    {
        JsonValue fields = JsonValue::MakeObject();
        fields.Add("type", "Directional");
        fields.Add("color", JsonValue::Array{1.0, 0.93, 0.8, 1});
        fields.Add("intensity", 1.0);
        sun->AddComponent("Light", std::move(fields));
    }
    roots.push_back(std::move(sun));
}

void YardBuilder::AddYard(std::vector<std::unique_ptr<SceneObject>>& roots) {
    auto yard = NewObject("Yard");
    // Finds a mesh by the name Run built it under, so the meshes have to be built before this
    // function is called. An unknown name is a mistake in the code and not in the input, hence the
    // exception instead of an error text.
    const auto meshOf = [this](const std::string& name) -> const MeshBuilder& {
        for (const auto& [n, m] : _meshes) {
            if (n == name) return m;
        }
        throw std::logic_error("the yard has no mesh named " + name);
    };
    const std::string GroundLayer = "Ground", Obstacle = "Obstacle";

    SceneObject& ground = AddMeshObject(*yard, "Ground", "ground", meshOf("ground"));
    ground.SetLayer(GroundLayer);
    {
        JsonValue fields = JsonValue::MakeObject();
        // The collider uses the very mesh that is drawn, so what is seen and what is stood on
        // cannot drift apart.
        fields.Add("sharedMesh", "meshes/yard/ground");
        ground.AddComponent("MeshCollider", std::move(fields));
    }

    // The house is one solid block to walk round; the porch deck and its steps are ground.
    SceneObject& house = AddMeshObject(*yard, "House", "house", meshOf("house"));
    const L::Rect& h = L::House;
    // A single box up to the eaves; the roof above is only drawn.
    AddBoxCollider(house, "HouseBody", Obstacle, {h.x0 - 0.08f, L::Terrace - 0.3f, h.z0 - 0.08f}, {h.x1, L::HouseEaves, h.z1 + 0.08f});
    SceneObject& porch = AddMeshObject(*yard, "Porch", "porch", meshOf("porch"));
    const L::Rect& p = L::Porch;
    AddBoxCollider(porch, "Deck", GroundLayer, {p.x0, L::Terrace - 0.3f, p.z0}, {p.x1, L::HouseFloor, p.z1});
    // The same loop as in BuildPorch. It starts with the upper step, so the names count down:
    // Step2 beside the deck, then Step1 at the bottom.
    for (int i = 0; i < 2; ++i) {
        const float z1 = p.z0 - L::PorchStepTread * static_cast<float>(i);
        const float top = L::Terrace + L::PorchStepRise * static_cast<float>(2 - i);
        AddBoxCollider(porch, "Step" + std::to_string(2 - i), GroundLayer, {L::Path.x0, L::Terrace - 0.3f, z1 - L::PorchStepTread},
                       {L::Path.x1, top, z1});
    }
    // The post positions repeat those in BuildPorch and have to be moved together with them.
    const float postZ = p.z0 + 0.2f, deck = L::HouseFloor;
    int post = 0;
    for (float x : {p.x0 + 0.2f, L::Path.x0 - 0.3f, L::Path.x1 + 0.3f, p.x1 - 0.2f}) {
        // The box goes on up to the top of the beam, 0.24 m higher than the drawn post.
        AddBoxCollider(porch, "Post" + std::to_string(++post), Obstacle, {x - 0.09f, deck, postZ - 0.09f},
                       {x + 0.09f, L::PorchRoof, postZ + 0.09f});
    }
    // The rail boxes are 1 m high, slightly above the drawn top rail at 0.92 m.
    const float rx0 = p.x0 + 0.2f, rx1 = p.x1 - 0.2f, railTop = deck + 1.0f;
    AddBoxCollider(porch, "RailingWest", Obstacle, {rx0 - 0.05f, deck, postZ}, {rx0 + 0.05f, railTop, p.z1});
    AddBoxCollider(porch, "RailingEast", Obstacle, {rx1 - 0.05f, deck, postZ}, {rx1 + 0.05f, railTop, p.z1});
    // The two front boxes stop at the inner posts, which keeps the steps open to walk through.
    AddBoxCollider(porch, "RailingFrontWest", Obstacle, {rx0, deck, postZ - 0.05f}, {L::Path.x0 - 0.3f, railTop, postZ + 0.05f});
    AddBoxCollider(porch, "RailingFrontEast", Obstacle, {L::Path.x1 + 0.3f, deck, postZ - 0.05f}, {rx1, railTop, postZ + 0.05f});

    // The garage: its floor is ground, its walls obstacles; the door stands open, up under
    // the roof, as its own object.
    SceneObject& garage = AddMeshObject(*yard, "Garage", "garage", meshOf("garage"));
    const L::Rect& g = L::Garage;
    const float w = L::GarageWall;
    AddBoxCollider(garage, "GarageFloor", GroundLayer, {g.x0, L::Terrace - 0.3f, g.z0}, {g.x1, L::GarageFloor, g.z1});
    AddBoxCollider(garage, "WallWest", Obstacle, {g.x0, L::GarageFloor, g.z0}, {g.x0 + w, L::GarageEaves, g.z1});
    AddBoxCollider(garage, "WallEast", Obstacle, {g.x1 - w, L::GarageFloor, g.z0}, {g.x1, L::GarageEaves, g.z1});
    // Unlike the drawn wall, this box runs the full width and overlaps the side walls. Overlap
    // does no harm between boxes that are not seen, and it leaves no seam at the corners.
    AddBoxCollider(garage, "WallBack", Obstacle, {g.x0, L::GarageFloor, g.z1 - w}, {g.x1, L::GarageEaves, g.z1});
    AddBoxCollider(garage, "Lintel", Obstacle, {g.x0, L::GarageDoorTop, g.z0}, {g.x1, L::GarageEaves, g.z0 + w});
    // The open door is a flat panel 5 cm thick and 2.3 m deep, just below the top of the doorway.
    // Centred 1.2 m behind the lintel, it starts 5 cm clear of it, and it also has 5 cm free at
    // each side wall.
    AddShape(garage, "GarageDoor", "box", M::GarageDoor, {g.CenterX(), L::GarageDoorTop - 0.04f, g.z0 + w + 1.2f},
             {g.Width() - 2 * w - 0.1f, 0.05f, 2.3f});

    // The path's stairs are ground; the walls beside them and the gate pillars are not.
    SceneObject& path = AddMeshObject(*yard, "EntrancePath", "path", meshOf("path"));
    for (int i = 0; i < 2; ++i) {
        const float z0 = L::StairsStart + L::StairTread * static_cast<float>(i);
        // These boxes follow BuildPath stair by stair, with Stair1 the lowest.
        AddBoxCollider(path, "Stair" + std::to_string(i + 1), GroundLayer, {L::Path.x0, -0.3f, z0},
                       {L::Path.x1, L::StairRise * static_cast<float>(i + 1), z0 + L::StairTread});
    }
    AddBoxCollider(path, "Landing", GroundLayer, {L::Path.x0, -0.3f, L::StairsStart + 2 * L::StairTread},
                   {L::Path.x1, L::Terrace, L::LandingEnd});
    AddBoxCollider(path, "CheekWallWest", Obstacle, {L::Path.x0 - L::CheekWallWidth, -0.3f, L::CheekWallSouth},
                   {L::Path.x0, L::CheekWallTop, L::CheekWallNorth});
    AddBoxCollider(path, "CheekWallEast", Obstacle, {L::Path.x1, -0.3f, L::CheekWallSouth},
                   {L::Path.x1 + L::CheekWallWidth, L::CheekWallTop, L::CheekWallNorth});

    SceneObject& court = AddMeshObject(*yard, "BasketballCourt", "court", meshOf("court"));
    const L::Rect& c = L::Court;
    AddBoxCollider(court, "CourtSurface", GroundLayer, {c.x0, L::Terrace - 0.2f, c.z0}, {c.x1, L::CourtTop, c.z1});
    // A box 0.2 m square round the pole, which stands 0.5 m beyond the slab. The board and the rim
    // have no collider of their own.
    AddBoxCollider(court, "HoopSouth", Obstacle, {c.CenterX() - 0.1f, L::Terrace, c.z0 - 0.6f},
                   {c.CenterX() + 0.1f, L::CourtTop + 3.6f, c.z0 - 0.4f});
    AddBoxCollider(court, "HoopNorth", Obstacle, {c.CenterX() - 0.1f, L::Terrace, c.z1 + 0.4f},
                   {c.CenterX() + 0.1f, L::CourtTop + 3.6f, c.z1 + 0.6f});

    SceneObject& shed = AddMeshObject(*yard, "ToolShed", "shed", meshOf("shed"));
    const L::Rect& s = L::Shed;
    const float sw = 0.12f;
    AddBoxCollider(shed, "ShedFloor", GroundLayer, {s.x0, L::Terrace - 0.3f, s.z0}, {s.x1, L::ShedFloor, s.z1});
    AddBoxCollider(shed, "WallWest", Obstacle, {s.x0, L::ShedFloor, s.z0}, {s.x0 + sw, L::ShedEaves, s.z1});
    AddBoxCollider(shed, "WallEast", Obstacle, {s.x1 - sw, L::ShedFloor, s.z0}, {s.x1, L::ShedEaves, s.z1});
    AddBoxCollider(shed, "WallBack", Obstacle, {s.x0, L::ShedFloor, s.z1 - sw}, {s.x1, L::ShedEaves, s.z1});
    // Two boxes leave the doorway free. Nothing is added above it, as the lintel is drawn only.
    AddBoxCollider(shed, "WallFrontWest", Obstacle, {s.x0, L::ShedFloor, s.z0}, {L::ShedDoorX0, L::ShedEaves, s.z0 + sw});
    AddBoxCollider(shed, "WallFrontEast", Obstacle, {L::ShedDoorX1, L::ShedFloor, s.z0}, {s.x1, L::ShedEaves, s.z0 + sw});
    AddBoxCollider(shed, "Workbench", Obstacle, {s.x0 + 0.3f, L::ShedFloor, s.z1 - sw - 0.7f},
                   {s.x0 + 3.6f, L::ShedFloor + 0.9f, s.z1 - sw});

    // Raised beds: the soil and the frame are ground (leaves lie on them), too high to step
    // onto.
    SceneObject& beds = AddMeshObject(*yard, "RaisedBeds", "beds", meshOf("beds"));
    int bedNumber = 0;
    for (const L::Rect& r : L::Beds) {
        // The height is the one BuildBeds takes, at the middle of the bed, so the box and the
        // drawn boards stand level with each other.
        const float gy = Ground(r.CenterX(), r.CenterZ());
        SceneObject& bed = AddObject(beds, "RaisedBed" + std::to_string(++bedNumber));
        // Here the object itself is placed on the bed and carries the collider, so the box is
        // described relative to the ground at the bed's middle.
        bed.SetLayer(GroundLayer).SetPosition({r.CenterX(), gy, r.CenterZ()});
        JsonValue fields = JsonValue::MakeObject();
        // Up to the soil, where the leaves lie; the frame's rim stands a little higher.
        const float soil = L::BedHeight - L::BedSoilDrop;
        // The box reaches from 0.2 m below the ground up to the soil. With the soil at 0.4 the
        // size is 0.6 and the centre 0.1, which spans -0.2 to 0.4.
        fields.Add("size", SceneObject::Vector(Vector3{r.Width(), soil + 0.2f, r.Depth()}));
        fields.Add("center", SceneObject::Vector(Vector3{0, (soil - 0.2f) * 0.5f, 0}));
        bed.AddComponent("BoxCollider", std::move(fields));
    }

    // The fence keeps the player in: one tall box per side, gates included.
    SceneObject& fence = AddMeshObject(*yard, "Fence", "fence", meshOf("fence"));
    const L::Rect& y = L::Yard;
    // The boxes are 0.3 m thick, t to each side of the line, and run t past the corners, so that
    // neighbouring sides overlap and leave no gap to slip through.
    const float lo = L::FenceColliderBottom, hi = L::FenceColliderTop, t = 0.15f;
    AddBoxCollider(fence, "FenceSouth", Obstacle, {y.x0 - t, lo, y.z0 - t}, {y.x1 + t, hi, y.z0 + t});
    AddBoxCollider(fence, "FenceNorth", Obstacle, {y.x0 - t, lo, y.z1 - t}, {y.x1 + t, hi, y.z1 + t});
    AddBoxCollider(fence, "FenceWest", Obstacle, {y.x0 - t, lo, y.z0 - t}, {y.x0 + t, hi, y.z1 + t});
    AddBoxCollider(fence, "FenceEast", Obstacle, {y.x1 - t, lo, y.z0 - t}, {y.x1 + t, hi, y.z1 + t});
    // The pillars are wider than the fence box, 0.25 m to each side of the line, and need boxes of
    // their own. Their top at 1.62 is that of the drawn cap.
    AddBoxCollider(fence, "GatePillarWest", Obstacle, {L::EntranceGateX0 - 0.5f, lo, y.z0 - 0.25f},
                   {L::EntranceGateX0, 1.62f, y.z0 + 0.25f});
    AddBoxCollider(fence, "GatePillarEast", Obstacle, {L::EntranceGateX1, lo, y.z0 - 0.25f},
                   {L::EntranceGateX1 + 0.5f, 1.62f, y.z0 + 0.25f});

    // Drawn only: it lies beyond the fence, where the player cannot go.
    AddMeshObject(*yard, "Neighbours", "neighbours", meshOf("neighbours"));
    AddTrees(*yard);
    AddPlants(*yard);
    // Handed over last, since the references above and the calls for trees and plants still work
    // on the object.
    roots.push_back(std::move(yard));
}

void YardBuilder::AddTrees(SceneObject& yard) {
    struct TreePlan {
        // In metres: x and z on the ground, the height the trunk is reckoned from, and the radius
        // of the largest ball of leaves.
        float x, z, trunk, crown;
        const char* colors[3];
    };
    // Outside every leaf area, so no leaf lies under a trunk.
    const TreePlan trees[] = {
        {-36.5f, -3.0f, 2.6f, 2.6f, {M::CanopyOrange, M::CanopyRed, M::CanopyOrange}},
        {0.0f, -15.0f, 2.4f, 2.2f, {M::CanopyYellow, M::CanopyOrange, M::CanopyYellow}},
        {-26.0f, 5.5f, 2.8f, 2.8f, {M::CanopyRed, M::CanopyOrange, M::CanopyRed}},
        {-9.0f, 22.0f, 3.0f, 3.0f, {M::CanopyOrange, M::CanopyYellow, M::CanopyGreen}},
        {7.0f, 25.5f, 2.6f, 2.4f, {M::CanopyYellow, M::CanopyYellow, M::CanopyOrange}},
        {26.0f, -22.0f, 2.8f, 2.9f, {M::CanopyRed, M::CanopyRed, M::CanopyOrange}},
        {31.0f, 22.0f, 2.6f, 2.6f, {M::CanopyOrange, M::CanopyGreen, M::CanopyOrange}},
        {16.5f, -18.0f, 2.2f, 2.0f, {M::CanopyYellow, M::CanopyOrange, M::CanopyYellow}},
        // Across the street, in the neighbours' front gardens.
        {-39.0f, -50.5f, 3.0f, 3.0f, {M::CanopyOrange, M::CanopyYellow, M::CanopyOrange}},
        {-13.0f, -51.0f, 2.6f, 2.5f, {M::CanopyRed, M::CanopyOrange, M::CanopyRed}},
        {26.0f, -50.5f, 3.2f, 3.1f, {M::CanopyYellow, M::CanopyGreen, M::CanopyYellow}},
        {52.0f, -51.0f, 2.6f, 2.6f, {M::CanopyOrange, M::CanopyRed, M::CanopyOrange}},
    };
    SceneObject& group = AddObject(yard, "Trees");
    int n = 0;
    for (const TreePlan& t : trees) {
        SceneObject& tree = AddObject(group, "Tree" + std::to_string(++n));
        tree.SetLayer("Obstacle").SetPosition({t.x, Ground(t.x, t.z), t.z});
        JsonValue fields = JsonValue::MakeObject();
        // From 0.2 m below the ground to 0.8 m above the nominal trunk height. For a trunk of 2.6
        // the size is 3.6 and the centre 1.6, so it spans -0.2 to 3.4. The crown gets no collider.
        fields.Add("size", SceneObject::Vector(Vector3{0.5f, t.trunk + 1.0f, 0.5f}));
        fields.Add("center", SceneObject::Vector(Vector3{0, (t.trunk + 1.0f) * 0.5f - 0.2f, 0}));
        tree.AddComponent("BoxCollider", std::move(fields));
        // The y scale is half the cylinder's height, so this trunk covers the same -0.2 to 3.4 as
        // its box.
        AddShape(tree, "Trunk", "cylinder", M::Bark, {0, t.trunk * 0.5f + 0.3f, 0}, {0.42f, t.trunk * 0.5f + 0.5f, 0.42f});
        // The centre of the largest ball. With trunk and crown both 2.6 it lies at 4.16, and the
        // ball, 4.42 m high, reaches down to 1.95 and hides the top of the trunk.
        const float top = t.trunk + t.crown * 0.6f;
        const Vector3 blobs[3] = {{0, top, 0}, {t.crown * 0.45f, top - t.crown * 0.25f, t.crown * 0.2f},
                                  {-t.crown * 0.35f, top - t.crown * 0.15f, -t.crown * 0.3f}};
        // Widths of the three balls. The two smaller ones sit lower and off to opposite sides,
        // which breaks up the round outline, and all are flattened to 0.85 of their width.
        const float sizes[3] = {2.0f * t.crown, 1.5f * t.crown, 1.6f * t.crown};
        for (int i = 0; i < 3; ++i) {
            AddShape(tree, "Crown" + std::to_string(i + 1), "sphere", t.colors[i], blobs[i],
                     {sizes[i], sizes[i] * 0.85f, sizes[i]});
        }
    }
}

void YardBuilder::AddPlants(SceneObject& yard) {
    // Shrubs and autumn flowers in the two beds along the house, and bushes in corners.
    SceneObject& group = AddObject(yard, "Plants");
    int n = 0;
    const auto plant = [&](float x, float y, float z, float size, const char* material) {
        // Sinks the ball slightly into the ground: its centre is 0.35 of the size up while its
        // half height is 0.4. A bush of 1.4 m goes 7 cm deep.
        AddShape(group, "Plant" + std::to_string(++n), "sphere", material, {x, y + size * 0.35f, z},
                 {size, size * 0.8f, size});
    };
    // Relies on the order of L::Beds: entries 2 and 3 must be the two along the house, or the
    // plants will grow in the wrong beds.
    for (int bed = 2; bed < 4; ++bed) {
        const L::Rect& r = L::Beds[bed];
        const float soil = Ground(r.CenterX(), r.CenterZ()) + L::BedHeight - L::BedSoilDrop;
        for (int i = 0; i < 4; ++i) {
            // Four plants spread evenly, the outer ones 0.45 m from the ends. A bed 3.9 m wide
            // gets them at 0.45, 1.45, 2.45 and 3.45.
            const float x = r.x0 + 0.45f + static_cast<float>(i) * (r.Width() - 0.9f) / 3.0f;
            // Large shrubs alternate with smaller flowers, whose colour depends on the bed.
            plant(x, soil, r.CenterZ(), i % 2 == 0 ? 0.75f : 0.55f, i % 2 == 0 ? M::Shrub : (bed == 2 ? M::FlowersOrange : M::FlowersPurple));
        }
    }
    const Vector2 bushes[] = {{-38.8f, -28.8f}, {38.8f, -28.8f}, {38.8f, 28.8f}, {13.8f, 11.2f}, {-19.0f, 13.4f}};
    for (const Vector2& b : bushes) plant(b.x, Ground(b.x, b.y), b.y, 1.4f, M::Shrub);
}

void YardBuilder::AddTrashBin(std::vector<std::unique_ptr<SceneObject>>& roots, const std::string& name,
                              const YardLayout::Rect& pad, float yaw) {
    const float x = pad.CenterX(), z = pad.CenterZ();
    auto bin = NewObject(name);
    // The parts below are placed relative to this object, so yaw turns the whole bin with its
    // collider, target and handle, the handle being on its local +z side.
    bin->SetTag("TrashBin").SetLayer("Interactable").SetPosition({x, Ground(x, z), z}).SetRotation({0, yaw, 0});
    {
        JsonValue fields = JsonValue::MakeObject();
        fields.Add("size", JsonValue::Array{0.8, 1.2, 0.85});
        fields.Add("center", JsonValue::Array{0, 0.6, 0});
        bin->AddComponent("BoxCollider", std::move(fields));
    }
    AddShape(*bin, "Body", "box", M::BinBody, {0, 0.55f, 0}, {0.7f, 0.95f, 0.76f});
    AddShape(*bin, "Lid", "box", M::BinLid, {0, 1.06f, -0.02f}, {0.76f, 0.07f, 0.84f});
    AddShape(*bin, "Handle", "box", M::BinLid, {0, 0.98f, 0.42f}, {0.6f, 0.05f, 0.06f});
    for (float side : {-0.3f, 0.3f}) {
        // A cylinder stands upright by default, so it is turned 90 degrees about z to roll along
        // the ground. Its centre is at 0.11, half of its 0.22 width, so it just touches the
        // ground.
        AddShape(*bin, side < 0 ? "WheelLeft" : "WheelRight", "cylinder", M::Rubber, {side, 0.11f, 0.32f},
                 {0.22f, 0.04f, 0.22f}, {0, 0, 90});
    }
    // Thrown leaves fly to a point above the open lid; the bin is outlined while aimed at.
    SceneObject& target = AddObject(*bin, "BinTarget");
    // Above the top of the bin's collider, which ends at 1.2.
    target.SetPosition({0, 1.35f, 0});
    {
        JsonValue fields = JsonValue::MakeObject();
        fields.Add("color", JsonValue::Array{1, 0.85, 0.25, 1});
        fields.Add("width", 4);
        fields.Add("mode", "Visible");
        bin->AddComponent("OutlineHighlight", std::move(fields));
    }
    {
        JsonValue fields = JsonValue::MakeObject();
        // Points at the bin itself, because the OutlineHighlight sits on the same object.
        fields.Add("highlightEffect", bin->Ref());
        fields.Add("root", target.Ref());
        bin->AddComponent("TrashBin", std::move(fields));
    }
    roots.push_back(std::move(bin));
}

void YardBuilder::AddToolPlaces(std::vector<std::unique_ptr<SceneObject>>& roots) {
    auto places = NewObject("ToolPlaces");
    const auto place = [&](const std::string& name, float x, float z, float y, float yaw) {
        // The height is passed in rather than looked up, since not every place lies on the
        // terrain.
        AddObject(*places, name).SetPosition({x, y, z}).SetRotation({0, yaw, 0});
    };
    // The rake leans by the porch steps, the bags wait by the garage, the blower in the shed.
    place("ToolPlace_Rake", -3.4f, -4.6f, Ground(-3.4f, -4.6f), -30);
    place("ToolPlace_MediumLeafBag", 14.0f, 3.5f, Ground(14.0f, 3.5f), -90);
    place("ToolPlace_HighLeafBag", 14.0f, 5.5f, Ground(14.0f, 5.5f), -90);
    // Uses the shed's floor: Ground would give the terrain underneath the slab.
    place("ToolPlace_ChuiYeJi", -35.5f, 26.2f, L::ShedFloor, 180);
    roots.push_back(std::move(places));
}

void YardBuilder::AddLeafWorld(std::vector<std::unique_ptr<SceneObject>>& roots) {
    auto areas = NewObject("LeafAreas");
    std::vector<JsonValue> refs;
    for (const AreaPlan& plan : Areas()) {
        // The object stands at the middle of its polygon, at the ground's height.
        float x0 = plan.points[0].x, x1 = x0, z0 = plan.points[0].y, z1 = z0;
        // Grows a bounding rectangle from the first point, so each plan must have at least one.
        for (const Vector2& p : plan.points) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), z0 = std::min(z0, p.y), z1 = std::max(z1, p.y);
        }
        // Rounded to whole metres for readable positions. RuKou has its middle at (-7, -16.925)
        // and is placed at (-7, -17).
        const Vector2 center{std::round((x0 + x1) * 0.5f), std::round((z0 + z1) * 0.5f)};
        SceneObject& o = AddObject(*areas, "LeafArea_" + plan.area);
        o.SetPosition({center.x, plan.height, center.y});
        // Without the leaf world the areas are still written, as bare markers with a name and a
        // position.
        if (!_options.leafWorld) continue;
        JsonValue points = JsonValue::MakeArray();
        // Stored relative to the rounded centre, so the rounding moves no corner in the yard:
        // RuKou's first point (-9.35, -29.6) becomes (-2.35, -12.6).
        for (const Vector2& p : plan.points) points.Push(SceneObject::Vector(p - center));
        JsonValue fields = JsonValue::MakeObject();
        fields.Add("leafArea", plan.area);
        fields.Add("localPoints", std::move(points));
        fields.Add("leafCount", plan.leafCount);
        fields.Add("notifyWhenPlayerEnter", true);
        o.AddComponent(SpawnAreaType, std::move(fields));
        // Kept for the manager, whose list of areas thus follows the order of Areas().
        refs.push_back(o.Ref());
    }
    roots.push_back(std::move(areas));
    if (!_options.leafWorld) return;

    auto manager = NewObject("LeafManager");
    SceneObject& types = AddObject(*manager, "LeafTypes");
    struct LeafKind {
        const char* name;
        const char* material;
    };
    const LeafKind kinds[] = {{"Maple", "materials/leaves/leaf_0"},
                              {"Oak", "materials/leaves/leaf_1"},
                              {"Birch", "materials/leaves/leaf_2"},
                              {"Willow", "materials/leaves/leaf_3"}};
    // Each type names the mesh and materials its leaves are drawn with; an inactive
    // prototype object per type shows the same leaf in the scene, for whoever edits it.
    JsonValue leafTypes = JsonValue::MakeArray();
    for (const LeafKind& kind : kinds) {
        // Switched off, so it is not drawn at the origin during play.
        AddShape(types, std::string("Leaf_") + kind.name, "leaf", kind.material, {0, 0, 0}, {1, 1, 1}).SetActive(false);
        JsonValue entry = JsonValue::MakeObject();
        entry.Add("mesh", "builtin/leaf");
        entry.Add("materials", JsonValue::Array{kind.material});
        leafTypes.Push(std::move(entry));
    }
    JsonValue polygons = JsonValue::MakeArray();
    for (JsonValue& ref : refs) polygons.Push(std::move(ref));
    JsonValue fields = JsonValue::MakeObject();
    fields.Add("bakedLeafData", "scenes/MainScene.leaves");
    // Written as a number with one bit per layer: bit 8 alone, 256. It has to agree with the layer
    // named Ground that the colliders are put on.
    fields.Add("groundLayer", GroundLayerMask);
    fields.Add("polygonSpawnAreas", std::move(polygons));
    fields.Add("leafTypes", std::move(leafTypes));
    // Dormant leaves are drawn by instancing; the yard has no per-leaf objects.
    fields.Add("renderDormantLeaves", true);
    // Leaves in front of the player wake as physics leaves the aim can pick up.
    const JsonValue activation = ActivationFields();
    for (const auto& [name, value] : activation.AsObject()) fields.Add(name, value);
    // The result is held in a named variable for the length of the loop, because AsObject is read
    // from it by reference and a temporary could be gone before the first pass.
    for (const JsonValue budget = LeafWorldFrameBudgetFields(); const auto& [name, value] : budget.AsObject()) fields.Add(name, value);
    manager->AddComponent(LeafManagerType, std::move(fields));
    roots.push_back(std::move(manager));
}

void YardBuilder::AddPlayer(std::vector<std::unique_ptr<SceneObject>>& roots) {
    const Vector3 start{L::StartX, Ground(L::StartX, L::StartZ), L::StartZ};
    auto spawn = NewObject("PlayerStart");
    spawn->SetTag("Respawn").SetPosition(start);
    roots.push_back(std::move(spawn));
    // The player was made at the start of Run, so its id is low although it comes later in the
    // file. From here on _playerObject is empty and the object belongs to roots.
    roots.push_back(std::move(_playerObject));
}

bool YardBuilder::Run(std::string* error) {
    // Has to come first. The source may be the very scene that is overwritten at the end, and if
    // it cannot be read nothing has been written yet.
    if (!LoadPlayer(error)) return false;

    // Cleared so that a second run does not write and count the meshes twice.
    _meshes.clear();
    const auto build = [this](const std::string& name, auto&& fill) {
        MeshBuilder m;
        fill(m);
        // The name given here is both the file's name and the key meshOf looks for in AddYard.
        _meshes.emplace_back(name, std::move(m));
    };
    build("ground", [this](MeshBuilder& m) { _terrain.Build(m); });
    build("house", [this](MeshBuilder& m) { BuildHouse(m); });
    build("porch", [this](MeshBuilder& m) { BuildPorch(m); });
    build("garage", [this](MeshBuilder& m) { BuildGarage(m); });
    build("path", [this](MeshBuilder& m) { BuildPath(m); });
    build("court", [this](MeshBuilder& m) { BuildCourt(m); });
    build("shed", [this](MeshBuilder& m) { BuildShed(m); });
    build("beds", [this](MeshBuilder& m) { BuildBeds(m); });
    build("fence", [this](MeshBuilder& m) { BuildFence(m); });
    build("neighbours", [this](MeshBuilder& m) { BuildNeighbours(m); });
    // The first failure ends the run. Meshes written before it stay on disk, but the scene file is
    // still the old one.
    for (const auto& [name, m] : _meshes) {
        if (!WriteMesh(name, m, error)) return false;
    }
    if (!YardMaterials::WriteAll(_options.assetRoot, error)) return false;

    // Starting again from 1 gives the same ids on each build with the same options, so an
    // unchanged yard yields an unchanged scene.
    _nextId = 1;
    _ids = {};
    std::vector<std::unique_ptr<SceneObject>> roots;
    // The player first: the leaf world, the controls and the discard point into it.
    _playerObject = BuildPlayer();
    AddEnvironment(roots);
    AddYard(roots);
    AddTrashBin(roots, "TrashBin", L::BinPad, -90);
    AddToolPlaces(roots);
    AddLeafWorld(roots);
    AddPlayer(roots);
    AddAudio(roots);
    AddDiscard(roots);
    AddPlayControls(roots);
    FinishDiscard();
    AddHud(roots);
    // This step and the next can fail, and they do so before the scene file is opened, so the
    // previous scene survives.
    if (!AddRake(roots, error)) return false;
    if (!AddLeafBagsAndInlet(roots, error)) return false;
    AddAds(roots);
    AddSceneTools(roots);
    AddPanels(roots);
    AddPauseMenu(roots);
    // Made last, so that every other object keeps its id. Its handle faces the porch steps.
    AddTrashBin(roots, "PorchTrashBin", L::PorchBinPad, 90);

    JsonValue objects = JsonValue::MakeArray();
    // Turned into JSON only when all steps are done, since later ones may still add to objects
    // made earlier.
    for (const auto& root : roots) objects.Push(root->ToJson());
    JsonValue document = JsonValue::MakeObject();
    document.Add("objects", std::move(objects));
    // Opening with trunc empties the old scene, which is why it waits until the whole document is
    // ready.
    std::ofstream out(_options.sceneFile, std::ios::binary | std::ios::trunc);
    out << engine::Json::WritePretty(document);
    if (!out) {
        *error = "cannot write " + _options.sceneFile;
        return false;
    }
    return true;
}

// Describes the last run; before one it would report no meshes, though the areas are listed either
// way.
std::string YardBuilder::Summary() const {
    std::size_t triangles = 0;
    for (const auto& [name, m] : _meshes) triangles += m.TriangleCount();
    std::string text = "wrote " + _options.sceneFile + " (" + std::to_string(_meshes.size()) + " meshes, " +
                       std::to_string(triangles) + " triangles)\n";
    char line[96];
    for (const AreaPlan& plan : Areas()) {
        const float area = PolygonArea(plan.points);
        // The density lets one check the plan at a glance: RuKou shows 119.1 m2, 2500 leaves and
        // 21.0 per m2. A line that did not fit the buffer would be cut short, not overrun it.
        std::snprintf(line, sizeof line, "  %-12s %7.1f m2  %6d leaves  %5.1f per m2\n", plan.area.c_str(),
                      static_cast<double>(area), plan.leafCount, static_cast<double>(static_cast<float>(plan.leafCount) / area));
        text += line;
    }
    return text;
}

}  // namespace yardbuilder
