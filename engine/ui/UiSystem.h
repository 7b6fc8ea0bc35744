#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiDrawList.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class Canvas;
class UiBatcher;
class Window;

// What the last UI frame held.
struct UiFrameStats {
    int canvases = 0;
    int graphics = 0;         // widgets that added triangles
    int raycastTargets = 0;   // widgets that catch pointers
    std::size_t vertices = 0;
    int batches = 0;
    int drawCalls = 0;
};

// The UI of one world. In the input phase (after Input has sampled the frame) it lays out
// every canvas and routes the pointers (see EventSystem); in the UI phase, after the 3D
// frame, it brings controls' tints and sliders' fills up to date, lays out again and draws
// every canvas in sort order into the window's picture, so windowed and headless runs show
// the same UI and screenshots include it. Without a window nothing is drawn; pointers still
// work.
class UiSystem {
public:
    // Hooks the UI into the world; it lives until the world goes. Installing again into the
    // same world returns the same system. For drawing, the window's OpenGL context must stay
    // current while the world lives (the app's and tests' single context).
    static UiSystem& Install(World& world, Window* window);
    // The system of the current world, or none.
    static UiSystem* Current();
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    EventSystem& Events() { return _events; }

    // The steps the hooks run, for tests and tools that drive frames by hand.
    // Lays out and routes this frame's pointers.
    void RoutePointers();
    // Updates controls, lays out and draws (into the window when there is one).
    void DrawFrame();
    // Updates controls and lays out into the draw list, without OpenGL.
    void BuildDrawList();

    // The topmost raycast target under a screen point, laid out now.
    GameObject* RaycastTop(Vector2 screenPoint);
    const UiDrawList& DrawList() const { return _drawList; }
    const UiFrameStats& LastFrameStats() const { return _stats; }
    // Canvases of the last frame, in drawing order.
    const std::vector<Canvas*>& SortedCanvases() const { return _canvases; }

private:
    enum class Pass { Raycast, Draw };
    UiSystem(World& world, Window* window);
    void WorldGone();
    void SortCanvases();
    void CollectRaycastTargets();
    void WalkCanvases(Pass pass);
    void Walk(GameObject& object, const RectFrame& frame, float alpha, bool blocks, Pass pass);

    World* _world;
    Window* _window;
    std::weak_ptr<const bool> _windowLifetime;
    std::unique_ptr<UiBatcher> _batcher;
    bool _batcherFailed = false;
    EventSystem _events;
    UiDrawList _drawList;
    TextLayout _textLayout;
    std::vector<RaycastEntry> _raycastTargets;
    std::vector<Canvas*> _canvases;
    float _canvasScale = 1;  // of the canvas being walked
    UiFrameStats _stats;
};

}  // namespace engine
