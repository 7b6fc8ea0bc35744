/*
 * Ties one world's UI to its frame. The input hook collects pointer targets and hands them to the
 * event system; the UI hook fills the draw list and passes it to the batcher. Both go through
 * WalkCanvases, which sorts the root canvases and descends each tree, passing layout frame, alpha
 * and raycast blocking from parent to child. Targets are stored in drawing order, so later ones
 * lie on top. A global pointer names the current system until its world goes or another world's
 * system is installed.
 */
#include "engine/ui/UiSystem.h"

#include "engine/core/Log.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiBatcher.h"

#include <epoxy/gl.h>

// The tree is walked twice a frame, once for routing and once for drawing, instead of
// caching rectangles: widgets move in between (tweens, game code), a walk is cheap next to
// drawing, and a rectangle read at any time (RectTransform::ScreenRect) never disagrees
// with what was drawn. Both walks fill buffers that keep their size, so a steady frame
// allocates nothing.

namespace engine {

namespace {
UiSystem* g_current = nullptr;
constexpr std::size_t CanvasCapacity = 32;
constexpr std::size_t RaycastTargetCapacity = 1024;
}  // namespace

UiSystem* UiSystem::Current() { return g_current; }

UiSystem& UiSystem::Install(World& world, Window* window) {
    // Returning early keeps the hooks from being added twice; the window passed in is then
    // ignored.
    if (g_current && g_current->_world == &world) return *g_current;
    std::shared_ptr<UiSystem> system(new UiSystem(world, window));
    UiSystem* raw = system.get();
    world.AddFrameHook(FramePhase::Input, [raw] { raw->RoutePointers(); });
    world.AddFrameHook(FramePhase::Ui, [raw] { raw->DrawFrame(); });
    // The world keeps the system: it goes with the world's last callback.
    world.AddDestroyedCallback([system] { system->WorldGone(); });
    g_current = raw;
    // Looks the system up on each query instead of capturing it, so the answer comes from
    // whichever system is current, and is false when there is none.
    Input::SetPointerOverUiQuery([](Vector2 point) {
        UiSystem* ui = UiSystem::Current();
        return ui && ui->RaycastTop(point) != nullptr;
    });
    return *raw;
}

UiSystem::UiSystem(World& world, Window* window) : _world(&world), _window(window) {
    // The window may go before the world does, so the bare pointer is used only after this token
    // is checked. Without a window the token stays empty and counts as expired.
    if (window) _windowLifetime = window->Lifetime();
    _raycastTargets.reserve(RaycastTargetCapacity);
    _canvases.reserve(CanvasCapacity);
}

UiSystem::~UiSystem() {
    if (g_current == this) g_current = nullptr;
}

void UiSystem::WorldGone() {
    _events.Reset();
    // Release has to come before the reset, as the batcher's destructor frees no OpenGL objects.
    // With the window gone its context can't be relied on, so the release is skipped.
    if (_batcher && !_windowLifetime.expired()) _batcher->Release();
    _batcher.reset();
    _world = nullptr;
    // Another world's system may have taken over by now; its pointer and query must stay in place.
    if (g_current == this) {
        g_current = nullptr;
        Input::SetPointerOverUiQuery(nullptr);
    }
}

void UiSystem::SortCanvases() {
    // Few canvases: an insertion sort keeps equal orders in enabling order without a buffer.
    _canvases.clear();
    for (Canvas* canvas : Canvas::AllCanvases()) {
        if (!canvas->IsActiveAndEnabled() || !canvas->IsRootCanvas()) continue;
        // Moves back only past strictly greater orders: with 0 and 5 in place, a new 0 lands
        // between them.
        auto at = _canvases.end();
        while (at != _canvases.begin() && (*(at - 1))->sortOrder > canvas->sortOrder) --at;
        _canvases.insert(at, canvas);
    }
}

void UiSystem::Walk(GameObject& object, const RectFrame& frame, float alpha, bool blocks, Pass pass) {
    const auto& components = object.Components();
    // Groups are applied in a pass of their own, so a group listed after a graphic on the same
    // object still affects it.
    for (const auto& c : components) {
        const auto* group = dynamic_cast<const CanvasGroup*>(c.get());
        if (!group || !group->IsActiveAndEnabled()) continue;
        // Under an inherited alpha of 0.5, a group of 0.5 gives 0.25, or 0.5 if it ignores its
        // parents.
        alpha = group->ignoreParentGroups ? group->alpha : alpha * group->alpha;
        blocks = group->ignoreParentGroups ? group->blocksRaycasts : blocks && group->blocksRaycasts;
    }
    bool catches = false;
    for (const auto& c : components) {
        auto* graphic = dynamic_cast<Graphic*>(c.get());
        if (!graphic || !graphic->IsActiveAndEnabled()) continue;
        if (pass == Pass::Raycast) {
            // However many graphics catch pointers, the object gets a single entry after the loop.
            catches = catches || (graphic->raycastTarget && blocks);
            continue;
        }
        UiDrawContext context;
        context.frame = frame;
        context.canvasScale = _canvasScale;
        context.alpha = alpha;
        context.list = &_drawList;
        context.textLayout = &_textLayout;
        const std::size_t before = _drawList.Vertices().size();
        graphic->Populate(context);
        if (_drawList.Vertices().size() != before) ++_stats.graphics;
    }
    if (catches) _raycastTargets.push_back({&object, frame.ScreenRect()});
    for (Transform* child : object.GetTransform().Children()) {
        GameObject& g = child->GetGameObject();
        // Skipping an object here drops its whole subtree.
        if (!g.IsActiveSelf() || g.IsDestroyRequested()) continue;
        Walk(g, RectTransform::ChildFrame(frame, g.GetComponent<RectTransform>(), *child), alpha, blocks, pass);
    }
}

void UiSystem::WalkCanvases(Pass pass) {
    SortCanvases();
    const Vector2 screen{static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
    for (Canvas* canvas : _canvases) {
        // Walk reads the scale from this member, so it must be set before each canvas is
        // descended.
        _canvasScale = canvas->ScaleFactor();
        Walk(canvas->GetGameObject(), RectTransform::CanvasFrame(screen, _canvasScale), 1.0f, true, pass);
    }
}

void UiSystem::CollectRaycastTargets() {
    _raycastTargets.clear();
    WalkCanvases(Pass::Raycast);
}

void UiSystem::RoutePointers() {
    if (!_world) return;
    CollectRaycastTargets();
    _events.Process(_raycastTargets);
}

GameObject* UiSystem::RaycastTop(Vector2 screenPoint) {
    CollectRaycastTargets();
    // Searches from the end, where the topmost target is; an empty list ends the loop at once.
    for (std::size_t i = _raycastTargets.size(); i-- > 0;) {
        if (_raycastTargets[i].screen.Contains(screenPoint)) return _raycastTargets[i].object;
    }
    return nullptr;
}

void UiSystem::BuildDrawList() {
    // Tints and slider fills first: the layout below reads the fills' anchors.
    for (Selectable* s : Selectable::AllSelectables()) s->UpdateVisuals();
    _drawList.Clear();
    if (Font* font = Font::Default()) {
        int page = 0;
        float u = 0, v = 0;
        UiTextureRef plain;
        if (font->SolidBlock(page, u, v)) plain.atlasPage = page;
        _drawList.SetPlain(plain, plain.atlasPage >= 0 ? Vector2{u, v} : Vector2{0.5f, 0.5f});
    }
    _stats = {};
    WalkCanvases(Pass::Draw);
    _stats.canvases = static_cast<int>(_canvases.size());
    // The draw walk adds no targets, so this counts those of the latest raycast walk, from routing
    // or from a RaycastTop call.
    _stats.raycastTargets = static_cast<int>(_raycastTargets.size());
    _stats.vertices = _drawList.Vertices().size();
    _stats.batches = static_cast<int>(_drawList.Batches().size());
}

void UiSystem::DrawFrame() {
    if (!_world) return;
    BuildDrawList();
    // Checked after the list is built, so the layout and its counts are there even when nothing
    // can be drawn.
    if (!_window || _windowLifetime.expired() || _drawList.Vertices().empty()) return;
    if (!_batcher && !_batcherFailed) {
        std::string error;
        _batcher = UiBatcher::Create(&error);
        if (!_batcher) {
            // Remembers the failure, so creation isn't retried and the warning isn't repeated
            // every frame.
            _batcherFailed = true;
            Log::Warning("The UI will not be drawn: " + error);
        }
    }
    if (!_batcher) return;
    RenderTarget& target = _window->Target();
    // The batcher draws into whatever framebuffer is bound, so the window's target is bound first.
    glBindFramebuffer(GL_FRAMEBUFFER, target.Framebuffer());
    Font* font = Font::Default();
    _batcher->Draw(_drawList, font ? &font->Atlas() : nullptr, target.Width(), target.Height());
    _stats.drawCalls = _batcher->LastDrawCalls();
}

}  // namespace engine
