#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace yardbuilder {

// Collects triangles in world metres, one group per material, and writes them as a Wavefront
// OBJ file the engine's loader reads back into the same world positions: one sub-mesh per
// material, in the order the materials were first used. Triangles are wound from the side
// they should face (clockwise seen from the front, as the engine draws), and textures are laid
// in metres divided by a tile size, so neighbouring parts of one surface line up.
class MeshBuilder {
public:
    // Faces of a box, to leave out the ones nobody sees (bottoms on the ground).
    enum Face : unsigned { Right = 1, Left = 2, Top = 4, Bottom = 8, Front = 16, Back = 32, AllFaces = 63 };

    // Following parts go into the group drawn with `material` (an asset path).
    void UseMaterial(const std::string& material);

    std::uint32_t AddVertex(const engine::Vector3& position, const engine::Vector2& uv);
    // One triangle facing `outward`.
    void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, const engine::Vector3& outward);
    // Two triangles over corners going round the quad either way, facing `outward`.
    void AddQuad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, const engine::Vector3& outward);
    // A flat four-cornered face with its own vertices, the texture laid along `uAxis` and the
    // face's other in-plane axis.
    void AddPanel(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& c, const engine::Vector3& d,
                  const engine::Vector3& outward, const engine::Vector3& uAxis, const engine::Vector2& tile);
    // The same with the texture stretched once over the face: a at (0, 0), b at (1, 0), c at
    // (1, 1) and d at (0, 1).
    void AddStretchedPanel(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& c,
                           const engine::Vector3& d, const engine::Vector3& outward);
    // A box of `size` around `center`, turned by `rotation`; faces outside `faces` are left out.
    // Top and bottom faces lay the texture's u along the box's x; the sides along the face,
    // with v up the box.
    void AddBox(const engine::Vector3& center, const engine::Vector3& size, const engine::Quaternion& rotation,
                const engine::Vector2& tile, unsigned faces = AllFaces);
    // An upright box without rotation, from its lowest corner to its highest.
    void AddBlock(const engine::Vector3& min, const engine::Vector3& max, const engine::Vector2& tile,
                  unsigned faces = AllFaces);
    // A box `width` wide and `height` high along the segment from `from` to `to` (rails).
    void AddBeam(const engine::Vector3& from, const engine::Vector3& to, float width, float height,
                 const engine::Vector2& tile);
    // An upright cylinder standing on `base`, smooth round its side, with a flat top.
    void AddCylinder(const engine::Vector3& base, float radius, float height, int segments,
                     const engine::Vector2& tile);
    // A ring lying flat around `center` (a basketball rim).
    void AddTorus(const engine::Vector3& center, float majorRadius, float minorRadius, int segments, int sides);
    // A triangle wall with its own vertices (a gable end), the texture laid as in AddPanel.
    void AddGable(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& apex,
                  const engine::Vector3& outward, const engine::Vector3& uAxis, const engine::Vector2& tile);

    // Materials of the groups that hold triangles, in sub-mesh order, as the mesh's renderer
    // lists them.
    std::vector<std::string> Materials() const;
    std::size_t TriangleCount() const;

    // The OBJ text; `comment` goes into the first line.
    std::string ToObj(const std::string& comment) const;
    // Writes ToObj to a file; false with a message on failure.
    bool WriteObj(const std::string& filePath, const std::string& comment, std::string* error) const;

private:
    // The faces drawn with one material: triangles and quads, their corners in drawing order.
    struct Group {
        std::vector<std::uint32_t> indices;
        std::vector<std::uint8_t> corners;  // 3 or 4 per face
    };

    std::vector<engine::Vector3> _positions;
    std::vector<engine::Vector2> _uvs;
    std::vector<std::string> _materials;
    std::vector<Group> _groups;  // one per material
    std::size_t _current = 0;
};

}  // namespace yardbuilder
