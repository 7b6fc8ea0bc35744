#pragma once

#include "tools/yardbuilder/MeshBuilder.h"

#include <string>
#include <vector>

namespace yardbuilder {

// The ground of the yard and of the street and gardens around it, as a height function and a
// surface (lawn, paving, concrete...) per terrain cell. Level pads stay under the buildings,
// the court, the paths and the beds; the lawns between them roll gently: the bank up from the
// street, a knoll in the front lawn, and a slow rise towards the back fence.
class YardTerrain {
public:
    YardTerrain();

    // Ground height at a point (the terrain mesh's surface at its grid points).
    float Height(float x, float z) const;
    // The material of the terrain cell whose centre is (x, z).
    std::string SurfaceAt(float x, float z) const;
    // The terrain mesh: one vertex per grid point, two triangles per cell.
    void Build(MeshBuilder& mesh) const;

private:
    // 1 away from every level pad, falling smoothly to 0 on them.
    float PadMask(float x, float z) const;

    std::vector<float> _xs;
    std::vector<float> _zs;
};

}  // namespace yardbuilder
