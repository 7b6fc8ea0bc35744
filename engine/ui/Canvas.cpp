/*
 * Keeps a shared list of enabled canvases and converts between screen pixels and canvas units,
 * reading the screen size afresh on each call.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/CanvasScaler.h"

#include <algorithm>

namespace engine {

namespace {
std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> canvases;
    return canvases;
}
}  // namespace

void Canvas::VisitFields(FieldVisitor& v) { Visit(v, "sortOrder", sortOrder); }

// Re-enabling a canvas moves it to the back of the list, and so behind its equals in sortOrder.
void Canvas::OnEnable() { Registry().push_back(this); }

void Canvas::OnDisable() { std::erase(Registry(), this); }

const std::vector<Canvas*>& Canvas::AllCanvases() { return Registry(); }

float Canvas::ScaleFactor() const {
    const CanvasScaler* scaler = GetGameObject().GetComponent<CanvasScaler>();
    if (!scaler || !scaler->IsEnabled()) return 1.0f;
    return scaler->ScaleFactorFor({static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())});
}

// A 1920 pixel wide screen at factor 2 is 960 units wide.
Vector2 Canvas::Size() const {
    return Vector2{static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())} / ScaleFactor();
}

// Starts at the parent, so the canvas never finds itself.
bool Canvas::IsRootCanvas() const {
    for (const GameObject* o = GetGameObject().Parent(); o; o = o->Parent()) {
        if (o->GetComponent<Canvas>()) return false;
    }
    return true;
}

}  // namespace engine
