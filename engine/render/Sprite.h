#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

// A picture for the UI: a texture and the rectangle of it to show (in texels, origin at the
// top left). Loaded from a PNG: the sprite covers the whole image.
class Sprite final : public Asset {
    ENGINE_ASSET(Sprite)

public:
    Sprite() = default;
    Sprite(AssetRef<Texture> texture, Vector4 rect) : _texture(std::move(texture)), _rect(rect) {}

    const AssetRef<Texture>& GetTexture() const { return _texture; }
    // x, y, width, height in texels.
    const Vector4& Rect() const { return _rect; }

private:
    AssetRef<Texture> _texture;
    Vector4 _rect{0, 0, 0, 0};
};

}  // namespace engine
