#include "engine/render/MeshFactory.h"

#include "engine/core/Asset.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

// Triangles are wound from the normal they should face rather than by hand: each quad is
// emitted in whichever order makes cross(b - a, c - a) point along its outward direction,
// which is what clockwise-from-the-front means in this left-handed world.

namespace engine {

namespace {

std::uint32_t AddVertex(Mesh& mesh, const Vector3& p, const Vector3& n, const Vector2& uv) {
    mesh.positions.push_back(p);
    mesh.normals.push_back(n);
    mesh.uvs.push_back(uv);
    return static_cast<std::uint32_t>(mesh.positions.size() - 1);
}

// Two triangles over the corners a, b, c, d (going round the quad either way), facing
// `outward`.
void AddQuad(Mesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, const Vector3& outward) {
    const auto& p = mesh.positions;
    // Both halves together, so a quad with one collapsed edge (at a pole) still knows its way.
    const Vector3 facing = glm::cross(p[b] - p[a], p[c] - p[a]) + glm::cross(p[c] - p[a], p[d] - p[a]);
    auto& indices = mesh.subMeshes[0];
    if (glm::dot(facing, outward) >= 0) indices.insert(indices.end(), {a, b, c, a, c, d});
    else indices.insert(indices.end(), {a, c, b, a, d, c});
}

void AddTriangle(Mesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vector3& outward) {
    const auto& p = mesh.positions;
    auto& indices = mesh.subMeshes[0];
    if (glm::dot(glm::cross(p[b] - p[a], p[c] - p[a]), outward) >= 0) indices.insert(indices.end(), {a, b, c});
    else indices.insert(indices.end(), {a, c, b});
}

std::shared_ptr<Mesh> NewMesh() {
    auto mesh = std::make_shared<Mesh>();
    mesh->subMeshes.emplace_back();
    return mesh;
}

// A grid of (columns + 1) × (rows + 1) vertices from a surface function of (u, v) in 0..1;
// each cell faces the average normal of its corners.
using SurfacePoint = std::function<void(float u, float v, Vector3& position, Vector3& normal)>;
void AddSurface(Mesh& mesh, int columns, int rows, const SurfacePoint& surface) {
    const auto first = static_cast<std::uint32_t>(mesh.positions.size());
    for (int row = 0; row <= rows; ++row) {
        for (int column = 0; column <= columns; ++column) {
            const float u = static_cast<float>(column) / static_cast<float>(columns);
            const float v = static_cast<float>(row) / static_cast<float>(rows);
            Vector3 position, normal;
            surface(u, v, position, normal);
            AddVertex(mesh, position, normal, {u, v});
        }
    }
    const auto stride = static_cast<std::uint32_t>(columns + 1);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const std::uint32_t a = first + static_cast<std::uint32_t>(row) * stride + static_cast<std::uint32_t>(column);
            const std::uint32_t b = a + 1, c = a + 1 + stride, d = a + stride;
            const Vector3 outward = mesh.normals[a] + mesh.normals[b] + mesh.normals[c] + mesh.normals[d];
            AddQuad(mesh, a, b, c, d, outward);
        }
    }
}

// A flat disc at height y facing `up` (±Y).
void AddCap(Mesh& mesh, float radius, float y, float up, int segments) {
    const Vector3 normal{0, up, 0};
    const std::uint32_t centre = AddVertex(mesh, {0, y, 0}, normal, {0.5f, 0.5f});
    const auto first = static_cast<std::uint32_t>(mesh.positions.size());
    for (int i = 0; i <= segments; ++i) {
        const float angle = 2.0f * math::Pi * static_cast<float>(i) / static_cast<float>(segments);
        const float x = std::cos(angle), z = std::sin(angle);
        AddVertex(mesh, {x * radius, y, z * radius}, normal, {0.5f + x * 0.5f, 0.5f + z * 0.5f});
    }
    for (int i = 0; i < segments; ++i) {
        AddTriangle(mesh, centre, first + static_cast<std::uint32_t>(i), first + static_cast<std::uint32_t>(i + 1),
                    normal);
    }
}

}  // namespace

std::shared_ptr<Mesh> MeshFactory::CreateBox(const Vector3& size) {
    auto mesh = NewMesh();
    const Vector3 h = size * 0.5f;
    // Each face: its normal and two axes spanning it.
    const Vector3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& face : faces) {
        const Vector3 n = face[0], s = face[1], t = face[2];
        const Vector2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        std::uint32_t ids[4];
        for (int i = 0; i < 4; ++i) {
            const Vector3 p = (n + s * (corners[i].x * 2 - 1) + t * (corners[i].y * 2 - 1)) * h;
            ids[i] = AddVertex(*mesh, p, n, corners[i]);
        }
        AddQuad(*mesh, ids[0], ids[1], ids[2], ids[3], n);
    }
    return mesh;
}

std::shared_ptr<Mesh> MeshFactory::CreatePlane(float size, int subdivisions) {
    auto mesh = NewMesh();
    const int cells = std::max(subdivisions, 1);
    AddSurface(*mesh, cells, cells, [size](float u, float v, Vector3& p, Vector3& n) {
        p = {(u - 0.5f) * size, 0, (v - 0.5f) * size};
        n = {0, 1, 0};
    });
    return mesh;
}

std::shared_ptr<Mesh> MeshFactory::CreateQuad(float size) {
    auto mesh = NewMesh();
    AddSurface(*mesh, 1, 1, [size](float u, float v, Vector3& p, Vector3& n) {
        p = {(u - 0.5f) * size, (v - 0.5f) * size, 0};
        n = {0, 0, -1};
    });
    return mesh;
}

std::shared_ptr<Mesh> MeshFactory::CreateCylinder(float radius, float height, int segments) {
    auto mesh = NewMesh();
    const int around = std::max(segments, 3);
    const float half = height * 0.5f;
    AddSurface(*mesh, around, 1, [=](float u, float v, Vector3& p, Vector3& n) {
        const float angle = 2.0f * math::Pi * u;
        n = {std::cos(angle), 0, std::sin(angle)};
        p = {n.x * radius, (v - 0.5f) * height, n.z * radius};
    });
    AddCap(*mesh, radius, half, 1, around);
    AddCap(*mesh, radius, -half, -1, around);
    return mesh;
}

std::shared_ptr<Mesh> MeshFactory::CreateCapsule(float radius, float height, int segments, int rings) {
    auto mesh = NewMesh();
    const int around = std::max(segments, 3);
    const int perEnd = std::max(rings / 2, 1);
    const float straight = std::max(height * 0.5f - radius, 0.0f);
    // Rows from the bottom pole to the top pole; the equator comes twice, once on each end,
    // and the rows between those two copies are the straight part.
    const int rows = perEnd * 2 + 1;
    AddSurface(*mesh, around, rows, [=](float u, float v, Vector3& p, Vector3& n) {
        const int row = static_cast<int>(std::lround(v * static_cast<float>(rows)));
        const bool top = row > perEnd;
        const int ringRow = top ? row - 1 : row;  // 0..2 * perEnd, latitude steps from the bottom
        const float latitude = math::Pi * (static_cast<float>(ringRow) / static_cast<float>(2 * perEnd) - 0.5f);
        const float angle = 2.0f * math::Pi * u;
        n = {std::cos(latitude) * std::cos(angle), std::sin(latitude), std::cos(latitude) * std::sin(angle)};
        p = n * radius + Vector3{0, top ? straight : -straight, 0};
    });
    return mesh;
}

std::shared_ptr<Mesh> MeshFactory::CreateSphere(float radius, int segments, int rings) {
    auto mesh = NewMesh();
    const int around = std::max(segments, 3);
    const int rows = std::max(rings, 2);
    AddSurface(*mesh, around, rows, [=](float u, float v, Vector3& p, Vector3& n) {
        const float latitude = math::Pi * (v - 0.5f);
        const float angle = 2.0f * math::Pi * u;
        n = {std::cos(latitude) * std::cos(angle), std::sin(latitude), std::cos(latitude) * std::sin(angle)};
        p = n * radius;
    });
    return mesh;
}

std::shared_ptr<Mesh> MeshFactory::CreateLeaf(float width, float length, float curvature, int lengthSegments) {
    auto mesh = NewMesh();
    const int along = std::max(lengthSegments, 1);
    AddSurface(*mesh, 1, along, [=](float u, float v, Vector3& p, Vector3& n) {
        const float t = v * 2.0f - 1.0f;  // -1 at the stem, 1 at the tip
        p = {(u - 0.5f) * width, curvature * length * t * t, (v - 0.5f) * length};
        n = {0, 1, 0};  // replaced below by the bent surface's own
    });
    mesh->RecalculateNormals();
    return mesh;
}

const std::vector<std::string_view>& MeshFactory::BuiltinNames() {
    static const std::vector<std::string_view> names{"box", "plane", "quad", "cylinder", "capsule", "sphere", "leaf"};
    return names;
}

std::shared_ptr<Mesh> MeshFactory::CreateBuiltin(std::string_view name) {
    std::shared_ptr<Mesh> mesh;
    if (name == "box") mesh = CreateBox();
    else if (name == "plane") mesh = CreatePlane();
    else if (name == "quad") mesh = CreateQuad();
    else if (name == "cylinder") mesh = CreateCylinder();
    else if (name == "capsule") mesh = CreateCapsule();
    else if (name == "sphere") mesh = CreateSphere();
    else if (name == "leaf") mesh = CreateLeaf();
    if (mesh) mesh->SetPath("builtin/" + std::string(name));
    return mesh;
}

void RegisterBuiltinMeshes() {
    for (std::string_view name : MeshFactory::BuiltinNames()) Assets::Add(MeshFactory::CreateBuiltin(name));
}

}  // namespace engine
