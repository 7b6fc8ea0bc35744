#pragma once

#include "engine/core/Asset.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

// How a surface is drawn: a configuration asset (assets/<path>.json with "type": "Material")
// or made in code and shared by reference. Lit surfaces get the first directional light plus
// the ambient colour; the result is colour × texture × light + emission.
//     {"type": "Material", "fields": {"color": [0.8, 0.5, 0.1, 1], "texture": "textures/leaf_maple",
//                                      "alphaCutoff": 0.5, "twoSided": true}}
class Material final : public Asset {
    ENGINE_ASSET(Material)

public:
    Material() = default;
    explicit Material(Color tint) : color(tint) {}

    Color color = Color::White();
    // Multiplied with the colour; none draws the colour alone. UV (0, 0) is the image's
    // bottom-left corner.
    AssetRef<Texture> texture;
    // 0 draws every pixel; above 0, pixels whose alpha (colour × texture) is below it are cut
    // out, as leaves are.
    float alphaCutoff = 0;
    // Draw back faces too (thin things: leaves, paper); back faces are lit as if they faced
    // the viewer.
    bool twoSided = false;
    // Ignore the lights: the colour × texture as it is.
    bool unlit = false;
    // Added after lighting (the alpha is unused).
    Color emission = Color::Clear();

    void VisitFields(FieldVisitor& v) override {
        Visit(v, "color", color);
        Visit(v, "texture", texture);
        Visit(v, "alphaCutoff", alphaCutoff);
        Visit(v, "twoSided", twoSided);
        Visit(v, "unlit", unlit);
        Visit(v, "emission", emission);
    }
};

}  // namespace engine
