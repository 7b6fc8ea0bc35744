#include "tools/yardbuilder/YardTerrain.h"

#include "tools/yardbuilder/YardLayout.h"
#include "tools/yardbuilder/YardMaterials.h"

#include <cmath>

// The height is a sum of three parts. The bank depends on z alone, so paths and the driveway
// climb it straight. The rise to the back fence and the small knolls are multiplied by a mask
// that is 0 on every pad (buildings, court, paths, beds) and grows to 1 a few metres away, so
// whatever stands on the ground stands level; the knolls also fade out at the fence, where the
// garden next door continues at the same height. The terrain is a grid of 0.5 m cells inside
// the fence and 2.5 m outside; extra grid lines a few centimetres apart make the kerbs.

namespace yardbuilder {

namespace {

using L = YardLayout;

float SmoothStep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float Bump(float x, float z, float cx, float cz, float radius) {
    const float d2 = (x - cx) * (x - cx) + (z - cz) * (z - cz);
    return std::exp(-d2 / (2.0f * radius * radius));
}

// Grid lines from `from` to `to` every `step`, without the last one.
void AddLines(std::vector<float>& lines, float from, float to, float step) {
    const int count = static_cast<int>(std::lround((to - from) / step));
    for (int i = 0; i < count; ++i) lines.push_back(from + step * static_cast<float>(i));
}

struct Pad {
    L::Rect rect;
    float falloff;
};

const std::vector<Pad>& Pads() {
    static const std::vector<Pad> pads = [] {
        std::vector<Pad> list = {
            {L::House, 3},  {L::Porch, 3},    {L::Garage, 3},        {L::Apron, 2},
            {L::Path.Grown(0.5f), 2}, {L::Driveway, 2}, {L::Court, 3}, {L::Shed, 3},
            {L::ShedApron, 2}, {L::BinPad, 1.5f},
        };
        for (const L::Rect& bed : L::Beds) list.push_back({bed, 1.5f});
        return list;
    }();
    return pads;
}

constexpr float KerbWidth = 0.1f;

}  // namespace

YardTerrain::YardTerrain() {
    AddLines(_xs, L::World.x0, L::Neighbourhood.x0, L::FarCellSize);
    AddLines(_xs, L::Neighbourhood.x0, L::Yard.x0, L::OuterCellSize);
    AddLines(_xs, L::Yard.x0, L::Yard.x1, L::CellSize);
    AddLines(_xs, L::Yard.x1, L::Neighbourhood.x1, L::OuterCellSize);
    AddLines(_xs, L::Neighbourhood.x1, L::World.x1, L::FarCellSize);
    _xs.push_back(L::World.x1);
    // South of the fence: the far pavement, the street between two kerbs, the near pavement.
    AddLines(_zs, L::World.z0, L::Neighbourhood.z0, L::FarCellSize);
    AddLines(_zs, L::Neighbourhood.z0, L::StreetSouth, L::OuterCellSize);
    _zs.push_back(L::StreetSouth);
    AddLines(_zs, L::StreetSouth + KerbWidth, L::SidewalkSouth, L::OuterCellSize);
    _zs.push_back(L::SidewalkSouth);
    AddLines(_zs, L::SidewalkSouth + KerbWidth, L::Yard.z0, L::OuterCellSize);
    AddLines(_zs, L::Yard.z0, L::Yard.z1, L::CellSize);
    AddLines(_zs, L::Yard.z1, L::Neighbourhood.z1, L::OuterCellSize);
    AddLines(_zs, L::Neighbourhood.z1, L::World.z1, L::FarCellSize);
    _zs.push_back(L::World.z1);
}

float YardTerrain::PadMask(float x, float z) const {
    float mask = 1.0f;
    for (const Pad& pad : Pads()) mask *= SmoothStep(0.0f, pad.falloff, pad.rect.Distance(x, z));
    return mask;
}

float YardTerrain::Height(float x, float z) const {
    if (z < L::Yard.z0) {
        // The street lies between two kerbs; both pavements are level with the yard's gate.
        const bool street = z <= L::SidewalkSouth + 0.001f && z >= L::StreetSouth + KerbWidth - 0.001f;
        return street ? L::StreetHeight : 0.0f;
    }
    if (L::StairCut.Contains(x, z)) return 0.0f;  // hidden under the stairs and their landing
    const float bank = L::Terrace * SmoothStep(L::BankSouth, L::BankNorth, z);
    const float pads = PadMask(x, z);
    // Towards the back fence the ground rises, more on the west side.
    const float rise = 0.5f * SmoothStep(12.0f, 30.0f, z) * (0.6f + 0.4f * SmoothStep(20.0f, -30.0f, x));
    float h = bank + rise * pads;
    if (L::Yard.Contains(x, z)) {
        const float fromFence = std::min({x - L::Yard.x0, L::Yard.x1 - x, z - L::Yard.z0, L::Yard.z1 - z});
        const float knolls = 0.40f * Bump(x, z, -26.0f, -15.0f, 4.5f) - 0.16f * Bump(x, z, -31.0f, -25.0f, 3.0f) +
                             0.22f * Bump(x, z, 0.0f, 22.0f, 5.0f) + 0.18f * Bump(x, z, 26.0f, -22.0f, 5.0f) +
                             0.05f * std::sin(0.55f * x + 1.3f) * std::sin(0.45f * z + 0.4f);
        h += knolls * pads * SmoothStep(0.0f, 2.5f, fromFence);
    }
    return h;
}

std::string YardTerrain::SurfaceAt(float x, float z) const {
    using M = YardMaterials;
    if (!L::Yard.Contains(x, z)) {
        if (z < L::FarSidewalkSouth) return M::LawnOutside;
        if (z < L::StreetSouth + KerbWidth) return M::Concrete;
        if (z < L::SidewalkSouth) return M::Asphalt;
        if (z < L::Yard.z0) return M::Concrete;
        return M::LawnOutside;
    }
    if (L::Path.Contains(x, z)) return M::Paving;
    if (L::Driveway.Contains(x, z) || L::Apron.Contains(x, z) || L::BinPad.Contains(x, z) || L::PorchBinPad.Contains(x, z)) {
        return M::Concrete;
    }
    if (L::ShedApron.Contains(x, z)) return M::Gravel;
    if (x < -20.0f && z > 9.0f) return M::LawnShed;
    if (x > L::Path.x1 && x < L::Driveway.x0 && z < L::Porch.z1) return M::LawnVerge;
    if (x < L::Path.x0 && z < L::House.z0) return M::LawnFront;
    if (x > L::Garage.x1) return M::LawnSide;
    return M::LawnBack;
}

void YardTerrain::Build(MeshBuilder& mesh) const {
    const std::size_t columns = _xs.size(), rows = _zs.size();
    std::vector<std::uint32_t> ids(columns * rows);
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < columns; ++c) {
            const float x = _xs[c], z = _zs[r];
            // One texture tile every 2 m, the same for every surface, so joins line up.
            ids[r * columns + c] = mesh.AddVertex({x, Height(x, z), z}, {x / 2.0f, z / 2.0f});
        }
    }
    for (std::size_t r = 0; r + 1 < rows; ++r) {
        for (std::size_t c = 0; c + 1 < columns; ++c) {
            mesh.UseMaterial(SurfaceAt((_xs[c] + _xs[c + 1]) * 0.5f, (_zs[r] + _zs[r + 1]) * 0.5f));
            const std::uint32_t a = ids[r * columns + c], b = ids[r * columns + c + 1];
            const std::uint32_t d = ids[(r + 1) * columns + c], e = ids[(r + 1) * columns + c + 1];
            mesh.AddQuad(a, b, e, d, {0, 1, 0});
        }
    }
}

}  // namespace yardbuilder
