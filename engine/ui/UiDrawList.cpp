/*
 * Collects UI triangles in one flat vertex list, split into runs that sample the same picture.
 * Both adders first announce their vertex count to Reserve, which opens or extends the last run,
 * and then push exactly that many; a mismatch would shift the ranges of later batches.
 */
#include "engine/ui/UiDrawList.h"

#include <cmath>

namespace engine {

namespace {
// Clamping first keeps the result within 0 to 255; 0.5 gives 127.5, which rounds to 128.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(math::Clamp01(v) * 255.0f)); }
}  // namespace

UiDrawList::UiDrawList() {
    _vertices.reserve(InitialVertexCapacity);
    _batches.reserve(InitialBatchCapacity);
}

void UiDrawList::Clear() {
    _vertices.clear();
    _batches.clear();
}

UiVertex UiDrawList::MakeVertex(Vector2 position, Vector2 uv, const Color& color) {
    UiVertex v;
    v.position = position;
    v.uv = uv;
    v.r = ToByte(color.r);
    v.g = ToByte(color.g);
    v.b = ToByte(color.b);
    v.a = ToByte(color.a);
    return v;
}

// Must run before the vertices are pushed, because a new batch starts at the current vertex count.
// Only the last batch is compared, which preserves drawing order: pictures A, B, A give three
// batches.
void UiDrawList::Reserve(const UiTextureRef& texture, std::uint32_t vertexCount) {
    if (_batches.empty() || !(_batches.back().texture == texture)) {
        UiBatch batch;
        batch.texture = texture;
        batch.firstVertex = static_cast<std::uint32_t>(_vertices.size());
        _batches.push_back(batch);
    }
    _batches.back().vertexCount += vertexCount;
}

void UiDrawList::AddQuad(const UiTextureRef& texture, const Rect& screen, Vector2 uvMin, Vector2 uvMax,
                         const Color& color) {
    Reserve(texture, 6);
    const UiVertex lb = MakeVertex(screen.Min(), uvMin, color);
    UiVertex rb = lb, rt = lb, lt = lb;
    rb.position = {screen.XMax(), screen.YMin()};
    rb.uv = {uvMax.x, uvMin.y};
    rt.position = screen.Max();
    rt.uv = uvMax;
    lt.position = {screen.XMin(), screen.YMax()};
    lt.uv = {uvMin.x, uvMax.y};
    _vertices.push_back(lb);
    _vertices.push_back(rb);
    _vertices.push_back(rt);
    _vertices.push_back(lb);
    _vertices.push_back(rt);
    _vertices.push_back(lt);
}

void UiDrawList::AddTriangle(const UiTextureRef& texture, const UiVertex& a, const UiVertex& b, const UiVertex& c) {
    Reserve(texture, 3);
    _vertices.push_back(a);
    _vertices.push_back(b);
    _vertices.push_back(c);
}

}  // namespace engine
