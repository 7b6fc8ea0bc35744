#pragma once

#include "engine/core/FieldVisitor.h"

#include <cstdint>

namespace game {

// How far dormant leaves are drawn in full and how they thin out beyond. A grid cell is drawn
// with all its leaves while it holds no more per square metre than the distance allows; past
// that it draws a deterministic share of them (half per level), each scaled up so the
// ground stays as covered as it was. Distances are from the camera to the cell's box.
struct LeafDetailSettings {
    // Off: every dormant leaf of the visible cells is drawn, whatever its distance. Off in a
    // new leaf world (a scene built in code draws every leaf); the yard scene turns it on.
    bool enabled = false;
    // Cells closer than this keep every leaf up to nearLeavesPerSquareMetre (above the shipped
    // yard's densest cell, so its near leaves are drawn as they are).
    float fullDetailDistance = 15.0f;
    float nearLeavesPerSquareMetre = 32.0f;
    // Leaves per square metre allowed just past fullDetailDistance; the allowance falls with
    // the square of the distance, as a cell's size on screen does.
    float farLeavesPerSquareMetre = 12.0f;
    // Density at which the ground reads as covered (about two layers of leaves): thinned cells
    // scale their leaves so that they cover what this many (or all, when fewer) would.
    float coverLeavesPerSquareMetre = 80.0f;
    // Most thinning levels (each keeps half of the one before) and the largest scale-up.
    std::int32_t maxLevel = 10;
    float maxScale = 5.0f;
    // Cells at least this far from the eye (to the nearest point of the cell) draw the leaves
    // of the built-in leaf mesh with a simpler stand-in of two segments (four triangles, not
    // six, bent to cover as much of the picture): the software renderer's cost follows the
    // triangles, and past full detail the shape of a leaf's bend is below a pixel. 0 draws
    // every cell with the leaf types' own meshes.
    float simpleLeafDistance = 15.0f;

    // Describes the fields and, when read, brings edited values back into their ranges.
    void VisitFields(engine::FieldVisitor& v);
};

}  // namespace game
