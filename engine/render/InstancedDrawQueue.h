#pragma once

#include "engine/core/Math.h"
#include "engine/core/Mesh.h"
#include "engine/render/Material.h"

#include <cstddef>
#include <span>
#include <vector>

namespace engine {

// One frame's instanced draw requests: every matrix in one array (uploaded once, shared by
// all cameras), each request naming its slice. Cleared after the frame is drawn; both lists
// keep their memory, so a steady frame allocates nothing.
class InstancedDrawQueue {
public:
    struct Draw {
        const Mesh* mesh;
        int subMesh;
        const Material* material;
        std::size_t firstMatrix;
        std::size_t matrixCount;
    };

    // Reserved up front; both lists grow past these to the busiest frame seen and stay there.
    static constexpr std::size_t InitialMatrixCapacity = 32 * 1024;
    static constexpr std::size_t InitialDrawCapacity = 512;

    InstancedDrawQueue() {
        _matrices.reserve(InitialMatrixCapacity);
        _draws.reserve(InitialDrawCapacity);
    }

    void Add(const Mesh& mesh, int subMesh, const Material& material, std::span<const Matrix4> matrices) {
        _draws.push_back(Draw{&mesh, subMesh, &material, _matrices.size(), matrices.size()});
        _matrices.insert(_matrices.end(), matrices.begin(), matrices.end());
    }
    void Clear() {
        _draws.clear();
        _matrices.clear();
    }
    const std::vector<Draw>& Draws() const { return _draws; }
    const std::vector<Matrix4>& Matrices() const { return _matrices; }

private:
    std::vector<Draw> _draws;
    std::vector<Matrix4> _matrices;
};

}  // namespace engine
