#include "game/ui/LeafFinderUI.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "game/handling/PhysicalLeaf.h"
#include "game/leafworld/LeafManager.h"
#include "game/player/PlayerManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Placing the marker: the leaf's point (lifted a little) is projected into the viewport. In
// front of the eye and inside the margins, the marker stands over it with a down arrow.
// Otherwise the direction from the screen's centre to the projected point (turned around when
// the leaf is behind the eye, where the projection mirrors) is followed out to the margin
// rectangle, and the arrow is the nearest of eight compass arrows. The marker is anchored at the
// HUD's bottom-left corner, so its anchored position is the viewport point times the HUD's size
// in canvas units.

namespace game {

void LeafFinderUI::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "marker", marker);
    engine::Visit(v, "markerText", markerText);
    engine::Visit(v, "finderCamera", finderCamera);
    engine::Visit(v, "remainingShare", remainingShare);
    engine::Visit(v, "remainingAtLeast", remainingAtLeast);
    engine::Visit(v, "refreshInterval", refreshInterval);
    engine::Visit(v, "outlineRadius", outlineRadius);
    engine::Visit(v, "edgeMargin", edgeMargin);
    engine::Visit(v, "markerLift", markerLift);
    if (v.IsReading()) ApplySettingLimits();
}

void LeafFinderUI::ApplySettingLimits() {
    remainingShare = std::clamp(remainingShare, 0.0f, 1.0f);
    remainingAtLeast = std::max(remainingAtLeast, 0);
    refreshInterval = std::max(refreshInterval, 0.01f);
    outlineRadius = std::max(outlineRadius, 0.0f);
    edgeMargin = std::max(edgeMargin, 0.0f);
}

void LeafFinderUI::OnEnable() {
    ApplySettingLimits();
    _nextRefreshTime = 0;
    Hide();
}

void LeafFinderUI::OnDisable() { Hide(); }

int LeafFinderUI::Threshold(int totalCount) const {
    const int share = static_cast<int>(std::ceil(static_cast<double>(std::max(totalCount, 0)) * remainingShare));
    return std::max(share, remainingAtLeast);
}

engine::Camera* LeafFinderUI::ViewCamera() const {
    if (engine::Camera* camera = finderCamera.Get()) return camera;
    return engine::Camera::Main();
}

void LeafFinderUI::OnUpdate() {
    if (engine::Time::GameTime() >= _nextRefreshTime) {
        _nextRefreshTime = engine::Time::GameTime() + refreshInterval;
        Refresh();
    }
    if (_showing) Place();
}

void LeafFinderUI::Refresh() {
    const PlayerManager* player = PlayerManager::Instance();
    const LeafManager* leaves = LeafManager::Instance();
    const engine::Camera* camera = ViewCamera();
    LeafArea area = LeafArea::MenLang;
    if (!player || !leaves || !camera || !player->TryGetActiveLeafArea(area)) {
        Hide();
        return;
    }
    const int total = player->GetAreaTotalCount(area);
    _remaining = std::max(total - player->GetAreaCollectedCount(area), 0);
    if (total <= 0 || _remaining == 0 || _remaining > Threshold(total)) {
        Hide();
        return;
    }
    const engine::Vector3 eye = camera->GetTransform().Position();
    _targetLeaf = leaves->FindNearestRemainingLeaf(area, eye);
    if (_targetLeaf < 0) {
        Hide();
        return;
    }
    _found.clear();
    leaves->FindRemainingLeavesNear(area, eye, outlineRadius, _found);
    SetOutlined(_found);
    _showing = true;
    if (engine::RectTransform* rect = marker.Get()) rect->GetGameObject().SetActive(true);
    Place();
}

void LeafFinderUI::Place() {
    const LeafManager* leaves = LeafManager::Instance();
    const engine::Camera* camera = ViewCamera();
    if (!leaves || !camera || _targetLeaf < 0 || static_cast<std::size_t>(_targetLeaf) >= leaves->AllLeaves().size()) {
        return;
    }
    const LeafEntity& leaf = leaves->AllLeaves()[static_cast<std::size_t>(_targetLeaf)];
    const engine::Vector3 eye = camera->GetTransform().Position();
    const engine::Vector3 point = leaf.renderPosition + engine::Vector3(0, markerLift, 0);
    _targetDistance = glm::length(leaf.position - eye);

    engine::RectTransform* rect = marker.Get();
    engine::Vector2 size{1920, 1080};
    if (const engine::Transform* parent = rect ? rect->GetTransform().GetParent() : nullptr) {
        if (const auto* parentRect = parent->GetGameObject().GetComponent<engine::RectTransform>()) {
            const engine::Rect r = parentRect->CanvasRect();
            if (r.width > 0 && r.height > 0) size = r.Size();
        }
    }
    const engine::Vector3 viewport = camera->WorldToViewportPoint(point);
    // The margin keeps the whole marker on screen: its half size plus the edge margin.
    const engine::Vector2 half = rect ? rect->SizeDelta() * 0.5f : engine::Vector2(0);
    const engine::Vector2 margin{std::min((edgeMargin + half.x) / size.x, 0.45f),
                                 std::min((edgeMargin + half.y) / size.y, 0.45f)};
    const bool inFront = viewport.z > 0;
    const bool inside = inFront && viewport.x >= margin.x && viewport.x <= 1 - margin.x && viewport.y >= margin.y &&
                        viewport.y <= 1 - margin.y;
    engine::Vector2 at{viewport.x, viewport.y};
    const char* arrow = "▼";
    _atEdge = !inside;
    if (!inside) {
        engine::Vector2 direction = engine::Vector2(viewport.x, viewport.y) - engine::Vector2(0.5f, 0.5f);
        if (!inFront) direction = -direction;
        if (glm::length(direction) < 1e-5f) direction = {0, -1};
        // Out along the direction to the margin rectangle, in screen proportions.
        const engine::Vector2 room{0.5f - margin.x, 0.5f - margin.y};
        const engine::Vector2 scaled{direction.x * size.x, direction.y * size.y};
        const float reachX = std::abs(scaled.x) > 1e-6f ? room.x * size.x / std::abs(scaled.x) : 1e9f;
        const float reachY = std::abs(scaled.y) > 1e-6f ? room.y * size.y / std::abs(scaled.y) : 1e9f;
        const float reach = std::min(reachX, reachY);
        at = engine::Vector2(0.5f, 0.5f) + direction * reach;
        arrow = ArrowFor(scaled);
    }
    _label.assign(arrow);
    char distance[32];
    std::snprintf(distance, sizeof distance, " %.0f 米", static_cast<double>(_targetDistance));
    _label += distance;
    if (engine::Text* text = markerText.Get()) text->SetText(_label);
    if (rect) {
        rect->SetAnchors({0, 0}, {0, 0});
        rect->SetAnchoredPosition({at.x * size.x, at.y * size.y});
    }
}

const char* LeafFinderUI::ArrowFor(engine::Vector2 direction) {
    // Eight sectors of 45°, the first centred on "right", counter-clockwise with y up.
    static const char* const arrows[8] = {"→", "↗", "↑", "↖", "←", "↙", "↓", "↘"};
    const float angle = std::atan2(direction.y, direction.x);
    int sector = static_cast<int>(std::lround(angle / (3.14159265f / 4)));
    sector = ((sector % 8) + 8) % 8;
    return arrows[sector];
}

void LeafFinderUI::SetOutlined(const std::vector<std::int32_t>& leaves) {
    LeafManager* manager = LeafManager::Instance();
    const auto physicalOf = [manager](std::int32_t index) -> PhysicalLeaf* {
        if (!manager || index < 0 || static_cast<std::size_t>(index) >= manager->AllLeaves().size()) return nullptr;
        return manager->AllLeaves()[static_cast<std::size_t>(index)].physicalLeaf.Get();
    };
    for (std::int32_t index : _outlined) {
        if (std::find(leaves.begin(), leaves.end(), index) != leaves.end()) continue;
        if (PhysicalLeaf* leaf = physicalOf(index)) leaf->SetFound(false);
    }
    _outlined.clear();
    for (std::int32_t index : leaves) {
        // Only a leaf awake as a physics object has an outline to show; dormant ones are drawn
        // in batches and wake as the player comes near.
        PhysicalLeaf* leaf = physicalOf(index);
        if (!leaf) continue;
        leaf->SetFound(true);
        _outlined.push_back(index);
    }
}

void LeafFinderUI::Hide() {
    _showing = false;
    _atEdge = false;
    _targetLeaf = -1;
    _found.clear();
    SetOutlined(_found);
    if (engine::RectTransform* rect = marker.Get()) rect->GetGameObject().SetActive(false);
}

engine::JsonValue LeafFinderUI::DumpState() const {
    engine::JsonValue state = engine::JsonValue::MakeObject();
    state.Add("showing", _showing);
    state.Add("remaining", _remaining);
    if (_showing) {
        state.Add("targetLeaf", _targetLeaf);
        state.Add("distance", _targetDistance);
        state.Add("atEdge", _atEdge);
        state.Add("outlined", static_cast<std::int64_t>(_outlined.size()));
    } else {
        state.Add("targetLeaf", nullptr);
    }
    return state;
}

}  // namespace game
