#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/json/JsonValue.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/foundation/GameEnums.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

// Leads the player to the last leaves of the active area. Once few are left (a share of the
// area's total, and at least a fixed number), a marker on the HUD points to the nearest one
// with its distance: over the leaf while it is in view, at the screen's edge toward it when it
// is not. The remaining leaves within a few metres are outlined. It turns off when the area
// completes. The leaf world finds the leaf through its grid; the marker is re-aimed every frame
// and the leaf looked up again on a short timer.
class LeafFinderUI final : public engine::Component {
    ENGINE_COMPONENT(LeafFinderUI)

    // ---- settings from the scene
    engine::Ref<engine::RectTransform> marker;  // moved over the screen; hidden while off
    engine::Ref<engine::Text> markerText;       // arrow and distance, "↗ 12 米"
    engine::Ref<engine::Camera> finderCamera;   // the player's view; the main camera when empty
    float remainingShare = 0.02f;       // on when at most this share of the area is left, 0..1
    std::int32_t remainingAtLeast = 30;  // ... or at most this many leaves, whichever is more
    float refreshInterval = 0.2f;        // seconds between look-ups of the nearest leaf, >= 0.01
    float outlineRadius = 4.0f;          // metres within which the remaining leaves are outlined
    float edgeMargin = 24.0f;            // canvas units kept between the marker's edge and the screen's
    float markerLift = 0.35f;            // metres above the leaf the marker stands while in view

    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

    // How many remaining leaves turn the finder on for an area of `totalCount` leaves.
    int Threshold(int totalCount) const;
    // The finder is on (few leaves left in the active area and a leaf to point to).
    bool IsShowing() const { return _showing; }
    // The leaf pointed to, by leaf index, or -1.
    std::int32_t TargetLeaf() const { return _targetLeaf; }
    // Leaves left in the active area at the last look-up.
    int RemainingCount() const { return _remaining; }
    // Metres from the player's eye to the leaf pointed to.
    float TargetDistance() const { return _targetDistance; }
    // The marker sits at the screen's edge (the leaf is out of view).
    bool IsAtEdge() const { return _atEdge; }
    // Leaves outlined now, by leaf index.
    const std::vector<std::int32_t>& OutlinedLeaves() const { return _outlined; }
    // The state for --dump-state.
    engine::JsonValue DumpState() const;

    // Looks the nearest leaf up again now (tests; the timer does it in play).
    void Refresh();

    // The arrow that points from the screen's centre along `direction` (y up): one of eight.
    static const char* ArrowFor(engine::Vector2 direction);

private:
    void ApplySettingLimits();
    void Place();
    void SetOutlined(const std::vector<std::int32_t>& leaves);
    void Hide();
    engine::Camera* ViewCamera() const;

    bool _showing = false;
    bool _atEdge = false;
    std::int32_t _targetLeaf = -1;
    int _remaining = 0;
    float _targetDistance = 0;
    double _nextRefreshTime = 0;
    std::vector<std::int32_t> _outlined;
    std::vector<std::int32_t> _found;  // this look-up's leaves near the player
    std::string _label;
};

}  // namespace game
