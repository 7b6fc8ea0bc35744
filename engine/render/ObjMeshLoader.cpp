/*
 * Turns OBJ text into a mesh in one pass over its lines. LoadFile reads the whole file and gives
 * it to Parse, which gathers positions, normals and UVs in separate lists and makes one mesh
 * vertex for each different combination of them that the faces name. Indices are checked against
 * the lists as they stand at that line, so a face can use only data written above it. Malformed
 * lines end the parse with an AssetError that carries the source and line number.
 */
#include "engine/render/ObjMeshLoader.h"

#include "engine/core/Asset.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {

// One face corner as indices into the three lists of the file. Corners that agree in all three
// share a mesh vertex; a difference in just the normal or UV makes a new one.
struct Corner {
    long position = 0;  // 1-based once resolved; 0: absent
    long uv = 0;
    long normal = 0;
};

// The factors keep equal indices from cancelling out: with a plain XOR every corner of the form
// n//n would get the same hash.
struct CornerHash {
    std::size_t operator()(const Corner& c) const {
        return std::hash<long>()(c.position) ^ (std::hash<long>()(c.uv) * 31) ^ (std::hash<long>()(c.normal) * 131);
    }
};
bool operator==(const Corner& a, const Corner& b) {
    return a.position == b.position && a.uv == b.uv && a.normal == b.normal;
}

// Cuts the next word off the front of `line`, which is left starting right after it. An empty
// result means the line is used up. Counting '\r' as a blank lets files with Windows line ends
// through.
std::string_view NextToken(std::string_view& line) {
    std::size_t start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t' || line[start] == '\r')) ++start;
    std::size_t end = start;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
    const std::string_view token = line.substr(start, end - start);
    line = line.substr(end);
    return token;
}

bool ParseFloat(std::string_view token, float& out) {
    if (token.empty()) return false;
    // from_chars rejects a leading '+', which some writers put in.
    if (token.front() == '+') token.remove_prefix(1);
    const auto result = std::from_chars(token.data(), token.data() + token.size(), out);
    // The whole token must be a number, so "1.5x" is refused although its first part parses.
    return result.ec == std::errc() && result.ptr == token.data() + token.size();
}

// Refuses 0, which OBJ does not use and which marks an absent index in Corner. Negative numbers
// pass and are turned into positive ones by `resolve` in Parse.
bool ParseIndex(std::string_view token, long& out) {
    if (token.empty()) return false;
    const auto result = std::from_chars(token.data(), token.data() + token.size(), out);
    return result.ec == std::errc() && result.ptr == token.data() + token.size() && out != 0;
}

}  // namespace

std::shared_ptr<Mesh> ObjMeshLoader::LoadFile(const std::string& filePath) {
    std::ifstream in(filePath, std::ios::binary);
    if (!in) throw AssetError("cannot open mesh " + filePath);
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), filePath);
}

std::shared_ptr<Mesh> ObjMeshLoader::Parse(std::string_view text, const std::string& source) {
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> uvs;
    auto mesh = std::make_shared<Mesh>();
    // Faces may come before any group or material line, so there is a sub-mesh to take them from
    // the start.
    mesh->subMeshes.emplace_back();
    // Kept for the whole text, so sub-meshes share vertices too.
    std::unordered_map<Corner, std::uint32_t, CornerHash> vertexOf;
    bool missingNormal = false, anyUv = false;
    std::vector<std::uint32_t> polygon;

    int lineNumber = 0;
    // Throws every time, so the code after a call to it can count on the value it checked.
    auto fail = [&](const std::string& what) -> void {
        throw AssetError(source + ":" + std::to_string(lineNumber) + ": " + what);
    };
    // Works on its own copy of the view and ignores what follows the numbers it needs, such as a
    // fourth value on a `v` line.
    auto readVector = [&](std::string_view rest, int count, float* out) {
        for (int i = 0; i < count; ++i) {
            if (!ParseFloat(NextToken(rest), out[i])) fail("expected " + std::to_string(count) + " numbers");
        }
    };
    // Negative indices count back from the newest entry: with 8 positions, -1 becomes 8 and -8
    // becomes 1, while -9 becomes 0 and is refused.
    auto resolve = [&](long index, std::size_t count, const char* what) -> long {
        const long resolved = index < 0 ? static_cast<long>(count) + index + 1 : index;
        if (resolved < 1 || resolved > static_cast<long>(count)) fail(std::string(what) + " index out of range");
        return resolved;
    };

    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // A last line without a newline is taken whole, and the empty view then ends the loop.
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        ++lineNumber;
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const std::string_view keyword = NextToken(line);
        if (keyword.empty()) continue;

        if (keyword == "v") {
            float v[3];
            readVector(line, 3, v);
            positions.push_back({-v[0], v[1], v[2]});
        } else if (keyword == "vn") {
            float v[3];
            readVector(line, 3, v);
            // Mirrored in X like the positions, or the lighting would not match the mirrored
            // shape.
            normals.push_back(math::Normalized(Vector3{-v[0], v[1], v[2]}));
        } else if (keyword == "vt") {
            float v[2];
            readVector(line, 2, v);
            uvs.push_back({v[0], v[1]});
        } else if (keyword == "f") {
            polygon.clear();
            for (std::string_view token = NextToken(line); !token.empty(); token = NextToken(line)) {
                Corner corner;
                // A corner is written as 7, 7/2, 7//3 or 7/2/3: position, UV, normal. An empty UV
                // part means there is none, but after a second slash a normal must follow.
                const std::size_t slash1 = token.find('/');
                if (!ParseIndex(token.substr(0, slash1), corner.position)) fail("bad face corner");
                corner.position = resolve(corner.position, positions.size(), "position");
                if (slash1 != std::string_view::npos) {
                    const std::string_view rest = token.substr(slash1 + 1);
                    const std::size_t slash2 = rest.find('/');
                    const std::string_view uvPart = rest.substr(0, slash2);
                    if (!uvPart.empty()) {
                        if (!ParseIndex(uvPart, corner.uv)) fail("bad face corner");
                        corner.uv = resolve(corner.uv, uvs.size(), "uv");
                    }
                    if (slash2 != std::string_view::npos) {
                        if (!ParseIndex(rest.substr(slash2 + 1), corner.normal)) fail("bad face corner");
                        corner.normal = resolve(corner.normal, normals.size(), "normal");
                    }
                }
                // The size before the push is the index the new vertex is about to get; for a
                // corner seen before, the stored index stays and the offered one is dropped.
                auto [it, added] = vertexOf.try_emplace(corner, static_cast<std::uint32_t>(mesh->positions.size()));
                if (added) {
                    mesh->positions.push_back(positions[static_cast<std::size_t>(corner.position - 1)]);
                    // Zeros stand in for an absent normal or UV so that the three arrays stay
                    // equally long.
                    mesh->normals.push_back(corner.normal ? normals[static_cast<std::size_t>(corner.normal - 1)]
                                                          : Vector3{0, 0, 0});
                    mesh->uvs.push_back(corner.uv ? uvs[static_cast<std::size_t>(corner.uv - 1)] : Vector2{0, 0});
                    missingNormal = missingNormal || corner.normal == 0;
                    anyUv = anyUv || corner.uv != 0;
                }
                polygon.push_back(it->second);
            }
            if (polygon.size() < 3) fail("a face needs at least three corners");
            // A fan, each triangle reversed: after the X mirror the file's counter-clockwise
            // fronts are still counter-clockwise on screen, and fronts here are clockwise.
            auto& indices = mesh->subMeshes.back();
            // A quad a b c d gives the triangles a c b and a d c.
            for (std::size_t i = 1; i + 1 < polygon.size(); ++i) {
                indices.insert(indices.end(), {polygon[0], polygon[i + 1], polygon[i]});
            }
        } else if (keyword == "usemtl" || keyword == "g" || keyword == "o") {
            // Several such lines in a row, as in `o`, `g`, `usemtl`, start only one sub-mesh,
            // because the current one is still empty.
            if (!mesh->subMeshes.back().empty()) mesh->subMeshes.emplace_back();
        }
        // Other statements (mtllib, s, l, p...) do not matter for drawing.
    }
    // A group line after the last face leaves an empty sub-mesh behind; a lone one is kept.
    if (mesh->subMeshes.size() > 1 && mesh->subMeshes.back().empty()) mesh->subMeshes.pop_back();
    // Mesh positions are added by faces alone, so a file with only `v` lines ends here too.
    if (mesh->positions.empty()) throw AssetError(source + ": no faces");
    if (!anyUv) mesh->uvs.clear();
    // One corner without a normal is enough to trigger this. It has to wait until all triangles
    // are in.
    if (missingNormal) mesh->RecalculateNormals();
    return mesh;
}

}  // namespace engine
