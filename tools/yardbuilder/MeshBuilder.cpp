/*
 * Collects vertices and faces for one mesh in memory and writes them out as OBJ text. The shape
 * methods reduce to vertices plus quads or triangles, and those two turn each face to a given
 * outward direction, so shapes need not care about winding. Faces go into the group of the
 * material chosen last, while all groups index one shared vertex list. Choose a material before
 * adding the shapes that should wear it; the text is made from whatever has been added by then.
 */
#include "tools/yardbuilder/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

// OBJ files are right-handed and wound counter-clockwise, and the engine's loader mirrors x
// and reverses each face to bring them into this left-handed world. So positions are written
// with x negated and every face's corners in reverse order: the loader's two flips undo ours
// and the mesh comes back exactly as built. Quads stay four-cornered faces, which halves the
// face lines of the terrain. No normals are written: the loader makes them from the
// triangles, smooth where parts share vertices (terrain, cylinder sides) and sharp where each
// face has its own (boxes), which is the look we want either way and keeps the files small.

namespace yardbuilder {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

// The shortest spelling with at most `decimals` places: "1.5", not "1.500"; never "-0".
void AppendNumber(std::string& out, double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string_view s(text);
    // Zeros are stripped only behind a decimal point, so "100" written with no decimals keeps its
    // zeros. With three decimals 2 goes "2.000", "2.", "2".
    if (s.find('.') != std::string_view::npos) {
        while (s.back() == '0') s.remove_suffix(1);
        if (s.back() == '.') s.remove_suffix(1);
    }
    // A tiny negative such as -0.0004 at three decimals rounds to "-0.000" and is stripped to
    // "-0".
    if (s == "-0") s = "0";
    out.append(s);
}

// Texture coordinates of a point on a face spanned by `uAxis` and `vAxis`, in tiles.
Vector2 FaceUv(const Vector3& p, const Vector3& uAxis, const Vector3& vAxis, const Vector2& tile) {
    // Measured from the world origin, not from the face, so separate faces with the same axes and
    // tile continue one another's texture. The axes must be unit length: a point 3 along `uAxis`
    // with a tile of 2 gets u = 1.5.
    return {glm::dot(p, uAxis) / tile.x, glm::dot(p, vAxis) / tile.y};
}

}  // namespace

// `_materials` and `_groups` run in parallel, one group per name. Coming back to an earlier
// material adds to its old group, so each material has one block in the file.
void MeshBuilder::UseMaterial(const std::string& material) {
    const auto it = std::find(_materials.begin(), _materials.end(), material);
    if (it != _materials.end()) {
        _current = static_cast<std::size_t>(it - _materials.begin());
        return;
    }
    _materials.push_back(material);
    _groups.emplace_back();
    _current = _materials.size() - 1;
}

// Nothing is merged: two calls with equal values make two vertices, which is how shapes keep an
// edge sharp. Positions and texture coordinates grow together, so one index serves for both.
std::uint32_t MeshBuilder::AddVertex(const Vector3& position, const Vector2& uv) {
    _positions.push_back(position);
    _uvs.push_back(uv);
    return static_cast<std::uint32_t>(_positions.size() - 1);
}

// Only the sign against `outward` matters, so it need not be unit length. For a = (0,0,0), b =
// (0,0,1), c = (1,0,0) the cross product is (0,1,0): an upward `outward` keeps the order, a
// downward one swaps b and c.
void MeshBuilder::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vector3& outward) {
    // Faces added before any material was chosen need a group to go into.
    if (_groups.empty()) UseMaterial("materials/yard/default");
    const Vector3 facing = glm::cross(_positions[b] - _positions[a], _positions[c] - _positions[a]);
    Group& group = _groups[_current];
    if (glm::dot(facing, outward) >= 0) group.indices.insert(group.indices.end(), {a, b, c});
    else group.indices.insert(group.indices.end(), {a, c, b});
    group.corners.push_back(3);
}

// The corners must follow one another round the edge, in either direction; crossing over would
// fold the face.
void MeshBuilder::AddQuad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, const Vector3& outward) {
    if (_groups.empty()) UseMaterial("materials/yard/default");
    // Both halves together decide the way round, as for a quad that is not quite flat. It is
    // kept as one four-cornered face; the loader splits it along a–c, as we would.
    const auto& p = _positions;
    const Vector3 facing = glm::cross(p[b] - p[a], p[c] - p[a]) + glm::cross(p[c] - p[a], p[d] - p[a]);
    Group& group = _groups[_current];
    // Both orders start at a and keep c opposite it, so the split along a–c survives the turn.
    if (glm::dot(facing, outward) >= 0) group.indices.insert(group.indices.end(), {a, b, c, d});
    else group.indices.insert(group.indices.end(), {a, d, c, b});
    group.corners.push_back(4);
}

// `uAxis` may have any length but must not run along `outward`, or their cross product gives no v
// direction. Its sign sets which way v runs: on a wall facing +z, a `uAxis` of +x gives v = +y,
// and -x gives v = -y.
void MeshBuilder::AddPanel(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                           const Vector3& outward, const Vector3& uAxis, const Vector2& tile) {
    const Vector3 n = engine::math::Normalized(outward);
    const Vector3 vAxis = engine::math::Normalized(glm::cross(n, uAxis));
    const Vector3 u = engine::math::Normalized(uAxis);
    const auto ia = AddVertex(a, FaceUv(a, u, vAxis, tile));
    const auto ib = AddVertex(b, FaceUv(b, u, vAxis, tile));
    const auto ic = AddVertex(c, FaceUv(c, u, vAxis, tile));
    const auto id = AddVertex(d, FaceUv(d, u, vAxis, tile));
    AddQuad(ia, ib, ic, id, outward);
}

// Lays the whole texture once over the panel whatever its size, with a at (0,0) and c at (1,1).
// Turning the face in AddQuad leaves this alone, since each vertex carries its own coordinates.
void MeshBuilder::AddStretchedPanel(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                                    const Vector3& outward) {
    const auto ia = AddVertex(a, {0, 0});
    const auto ib = AddVertex(b, {1, 0});
    const auto ic = AddVertex(c, {1, 1});
    const auto id = AddVertex(d, {0, 1});
    AddQuad(ia, ib, ic, id, outward);
}

// Uses the same mapping as AddPanel, so a gable given the `uAxis`, `outward` and tile of the wall
// below carries on its texture without a break.
void MeshBuilder::AddGable(const Vector3& a, const Vector3& b, const Vector3& apex, const Vector3& outward,
                           const Vector3& uAxis, const Vector2& tile) {
    const Vector3 n = engine::math::Normalized(outward);
    const Vector3 u = engine::math::Normalized(uAxis);
    const Vector3 vAxis = engine::math::Normalized(glm::cross(n, u));
    const auto ia = AddVertex(a, FaceUv(a, u, vAxis, tile));
    const auto ib = AddVertex(b, FaceUv(b, u, vAxis, tile));
    const auto ic = AddVertex(apex, FaceUv(apex, u, vAxis, tile));
    AddTriangle(ia, ib, ic, outward);
}

// `size` is the full extent along the box's own axes, and `faces` is a set of Face bits, so hidden
// sides can be left out. Each side gets four vertices of its own, 24 for a whole box, to keep the
// edges sharp.
void MeshBuilder::AddBox(const Vector3& center, const Vector3& size, const Quaternion& rotation, const Vector2& tile,
                         unsigned faces) {
    const Vector3 h = size * 0.5f;
    const Vector3 ax = rotation * Vector3{1, 0, 0}, ay = rotation * Vector3{0, 1, 0}, az = rotation * Vector3{0, 0, 1};
    // Takes -1 or +1 per axis and gives the matching corner, already rotated.
    const auto corner = [&](float sx, float sy, float sz) { return center + ax * (sx * h.x) + ay * (sy * h.y) + az * (sz * h.z); };
    struct BoxSide {
        Face face;
        Vector3 normal;  // in box axes
    };
    const BoxSide sides[6] = {{Right, {1, 0, 0}}, {Left, {-1, 0, 0}}, {Top, {0, 1, 0}},
                               {Bottom, {0, -1, 0}}, {Front, {0, 0, 1}}, {Back, {0, 0, -1}}};
    for (const BoxSide& side : sides) {
        if ((faces & side.face) == 0) continue;
        const Vector3 n = side.normal;
        // Two in-plane axes of the face, in box axes.
        const Vector3 s = n.y != 0 ? Vector3{1, 0, 0} : (n.x != 0 ? Vector3{0, 0, 1} : Vector3{1, 0, 0});
        // Top and bottom span x and z, left and right z and y, front and back x and y; on the four
        // upright sides v therefore follows the box's own y.
        const Vector3 t = n.y != 0 ? Vector3{0, 0, 1} : Vector3{0, 1, 0};
        // The normal fixes one sign and the two axes supply the others, going round the edge as
        // AddQuad needs. For the top this gives (-1,1,-1), (1,1,-1), (1,1,1), (-1,1,1).
        const Vector3 p[4] = {
            corner(n.x + (-s.x - t.x), n.y + (-s.y - t.y), n.z + (-s.z - t.z)),
            corner(n.x + (s.x - t.x), n.y + (s.y - t.y), n.z + (s.z - t.z)),
            corner(n.x + (s.x + t.x), n.y + (s.y + t.y), n.z + (s.z + t.z)),
            corner(n.x + (-s.x + t.x), n.y + (-s.y + t.y), n.z + (-s.z + t.z)),
        };
        const Vector3 worldNormal = rotation * n;
        const Vector3 uAxis = rotation * s;
        const Vector3 vAxis = rotation * t;
        std::uint32_t ids[4];
        for (int i = 0; i < 4; ++i) ids[i] = AddVertex(p[i], FaceUv(p[i], uAxis, vAxis, tile));
        AddQuad(ids[0], ids[1], ids[2], ids[3], worldNormal);
    }
}

// `min` must not exceed `max` on any axis: a negative size would swap opposite sides while their
// normals stay, turning faces inward.
void MeshBuilder::AddBlock(const Vector3& min, const Vector3& max, const Vector2& tile, unsigned faces) {
    // The quaternion is written w first, so this is no rotation.
    AddBox((min + max) * 0.5f, max - min, Quaternion{1, 0, 0, 0}, tile, faces);
}

// `from` and `to` are the ends of the centre line, and the ends are cut square to it.
void MeshBuilder::AddBeam(const Vector3& from, const Vector3& to, float width, float height, const Vector2& tile) {
    const Vector3 along = to - from;
    const float length = engine::math::Magnitude(along);
    // Too short to have a direction; nothing is added, and the division below never meets zero.
    if (length <= 1e-5f) return;
    // Level across, tilted only along its length, like a rail between two posts.
    const Vector3 forward = along / length;
    // The double cross product is world up with its part along the beam removed. For a beam
    // towards (3,4,0), `forward` is (0.6,0.8,0) and `up` becomes (-0.8,0.6,0). A nearly upright
    // beam leaves almost nothing of it, so z stands in.
    const Vector3 flat{forward.x, 0, forward.z};
    const Vector3 up = engine::math::SqrMagnitude(flat) > 1e-6f
                           ? engine::math::Normalized(glm::cross(forward, glm::cross(Vector3{0, 1, 0}, forward)))
                           : Vector3{0, 0, 1};
    const Quaternion rotation = engine::math::LookRotation(forward, up);
    AddBox((from + to) * 0.5f, {width, height, length}, rotation, tile, AllFaces);
}

// `base` is the centre of the lower end, which stays open; only the top is capped. At least three
// segments are needed to enclose anything.
void MeshBuilder::AddCylinder(const Vector3& base, float radius, float height, int segments, const Vector2& tile) {
    const float circumference = 2.0f * engine::math::Pi * radius;
    const auto first = static_cast<std::uint32_t>(_positions.size());
    // One column more than there are segments: the last repeats the first position but carries the
    // full u, so the last quad does not run the texture backwards to 0.
    for (int i = 0; i <= segments; ++i) {
        const float a = 2.0f * engine::math::Pi * static_cast<float>(i) / static_cast<float>(segments);
        const Vector3 r{std::cos(a) * radius, 0, std::sin(a) * radius};
        const float u = circumference * static_cast<float>(i) / static_cast<float>(segments) / tile.x;
        AddVertex(base + r, {u, base.y / tile.y});
        AddVertex(base + r + Vector3{0, height, 0}, {u, (base.y + height) / tile.y});
    }
    for (int i = 0; i < segments; ++i) {
        // Lower vertices sit at even offsets and upper ones at odd, so a and a + 1 are one column
        // and a + 2 and a + 3 the next.
        const std::uint32_t a = first + static_cast<std::uint32_t>(2 * i);
        const float mid = 2.0f * engine::math::Pi * (static_cast<float>(i) + 0.5f) / static_cast<float>(segments);
        AddQuad(a, a + 2, a + 3, a + 1, {std::cos(mid), 0, std::sin(mid)});
    }
    const Vector3 top = base + Vector3{0, height, 0};
    // The cap has its own vertices, which keeps the rim sharp, and shows a round cut of one
    // texture instead of tiling it.
    const auto centre = AddVertex(top, {0.5f, 0.5f});
    const auto ring = static_cast<std::uint32_t>(_positions.size());
    for (int i = 0; i < segments; ++i) {
        const float a = 2.0f * engine::math::Pi * static_cast<float>(i) / static_cast<float>(segments);
        AddVertex(top + Vector3{std::cos(a) * radius, 0, std::sin(a) * radius}, {0.5f + std::cos(a) * 0.5f, 0.5f + std::sin(a) * 0.5f});
    }
    for (int i = 0; i < segments; ++i) {
        // The remainder joins the last triangle back to the first ring vertex, as the ring has no
        // repeated one.
        AddTriangle(centre, ring + static_cast<std::uint32_t>(i), ring + static_cast<std::uint32_t>((i + 1) % segments),
                    {0, 1, 0});
    }
}

// The ring lies flat around the y axis. Its vertices are shared in both directions, so the surface
// is smooth throughout: 12 segments of 6 sides make 72 vertices and 72 quads.
void MeshBuilder::AddTorus(const Vector3& center, float majorRadius, float minorRadius, int segments, int sides) {
    const auto first = static_cast<std::uint32_t>(_positions.size());
    const auto angle = [](int i, int n) { return 2.0f * engine::math::Pi * static_cast<float>(i) / static_cast<float>(n); };
    for (int i = 0; i < segments; ++i) {
        const Vector3 around{std::cos(angle(i, segments)), 0, std::sin(angle(i, segments))};
        for (int j = 0; j < sides; ++j) {
            const float c = std::cos(angle(j, sides)), s = std::sin(angle(j, sides));
            AddVertex(center + around * (majorRadius + minorRadius * c) + Vector3{0, minorRadius * s, 0},
                      {static_cast<float>(i) / static_cast<float>(segments), static_cast<float>(j) / static_cast<float>(sides)});
        }
    }
    // Wraps both ways, so the last segment and the last side join the first: with 12 segments of 6
    // sides, index(12, 6) is `first` again.
    const auto index = [&](int i, int j) {
        return first + static_cast<std::uint32_t>((i % segments) * sides + (j % sides));
    };
    for (int i = 0; i < segments; ++i) {
        for (int j = 0; j < sides; ++j) {
            const std::uint32_t a = index(i, j), b = index(i + 1, j), c = index(i + 1, j + 1), d = index(i, j + 1);
            // Outward is away from the tube's centre line at the middle of the quad.
            const Vector3 mid = (_positions[a] + _positions[b] + _positions[c] + _positions[d]) * 0.25f;
            // Measured from the tube and not from `center`, because on the inner half of the ring
            // outward points towards the middle.
            const float am = 2.0f * engine::math::Pi * (static_cast<float>(i) + 0.5f) / static_cast<float>(segments);
            const Vector3 tube = center + Vector3{std::cos(am), 0, std::sin(am)} * majorRadius;
            AddQuad(a, b, c, d, mid - tube);
        }
    }
}

// Lists names in order of first use and skips those without faces, by the same test as ToObj, so
// it matches the usemtl lines.
std::vector<std::string> MeshBuilder::Materials() const {
    std::vector<std::string> used;
    for (std::size_t m = 0; m < _materials.size(); ++m) {
        if (!_groups[m].corners.empty()) used.push_back(_materials[m]);
    }
    return used;
}

std::size_t MeshBuilder::TriangleCount() const {
    std::size_t n = 0;
    for (const Group& group : _groups) {
        // A face of n corners splits into n - 2 triangles: one for a triangle, two for a quad.
        for (std::uint8_t corners : group.corners) n += corners - 2u;
    }
    return n;
}

// `comment` must be a single line, since only its start gets the comment sign.
std::string MeshBuilder::ToObj(const std::string& comment) const {
    std::string out;
    // A rough guess that saves regrowing the string; being wrong costs only time or memory.
    out.reserve(_positions.size() * 48 + TriangleCount() * 40 + 256);
    out += "# " + comment + "\n";
    for (const Vector3& p : _positions) {
        out += "v ";
        AppendNumber(out, -p.x, 3);
        out += ' ';
        AppendNumber(out, p.y, 3);
        out += ' ';
        AppendNumber(out, p.z, 3);
        out += '\n';
    }
    for (const Vector2& uv : _uvs) {
        out += "vt ";
        AppendNumber(out, uv.x, 4);
        out += ' ';
        AppendNumber(out, uv.y, 4);
        out += '\n';
    }
    const auto corner = [&out](std::uint32_t index) {
        // OBJ counts from 1. The v and vt lines are written in the same order, so one number names
        // both.
        const std::string n = std::to_string(index + 1);
        out += ' ';
        out += n;
        out += '/';
        out += n;
    };
    for (std::size_t m = 0; m < _materials.size(); ++m) {
        const Group& group = _groups[m];
        if (group.corners.empty()) continue;
        out += "usemtl " + _materials[m] + "\n";
        // `indices` is one flat run, and `corners` tells how many entries each face takes from it.
        std::size_t at = 0;
        for (std::uint8_t corners : group.corners) {
            // The first corner, then the others backwards.
            out += 'f';
            corner(group.indices[at]);
            // Indices 0, 1, 2, 3 come out as "f 1/1 4/4 3/3 2/2". Stopping at 1 leaves out the
            // corner already written and keeps the unsigned counter from wrapping below zero.
            for (std::size_t k = corners - 1u; k >= 1; --k) corner(group.indices[at + k]);
            out += '\n';
            at += corners;
        }
    }
    return out;
}

// Replaces an existing file, but does not make its folder. `error` may be null when the caller
// needs only the result.
bool MeshBuilder::WriteObj(const std::string& filePath, const std::string& comment, std::string* error) const {
    // Binary mode keeps line ends as plain newlines on every platform.
    std::ofstream file(filePath, std::ios::binary | std::ios::trunc);
    if (!file) {
        if (error) *error = "cannot write " + filePath;
        return false;
    }
    const std::string text = ToObj(comment);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!file) {
        if (error) *error = "cannot write " + filePath;
        return false;
    }
    return true;
}

}  // namespace yardbuilder
