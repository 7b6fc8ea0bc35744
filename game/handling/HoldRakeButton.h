#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Object.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Image.h"
#include "game/handling/CooldownImageFill.h"
#include "game/handling/HoldPointerSet.h"

#include <string>

namespace game {

class LeafManager;

// The on-screen rake button. A tap (released within holdFirstTriggerDelay) is one weak stroke;
// holding it rakes stroke after stroke, each stronger the longer the button is held, one
// rakeCooldown apart, and a filled image shows that cooldown. It works only while the player
// owns the rake; pressed without it, the pop-up tip says so. On the desktop R holds it
// (KeyHoldsButton), exactly as a finger would.
class HoldRakeButton final : public engine::Component,
                             public engine::IPointerDownHandler,
                             public engine::IPointerUpHandler,
                             public engine::IPointerExitHandler {
    ENGINE_COMPONENT(HoldRakeButton)

    static constexpr float MinimumCooldown = 0.01f;
    static constexpr float MinimumStrength = 0.01f;

    // ---- settings from the scene
    engine::Ref<LeafManager> leafManager;         // receives the stroke requests; the leaf world when empty
    float rakeCooldown = 0.3f;                    // seconds after an accepted stroke, at least 0.01
    float minStrengthMultiplier = 0.3f;           // at the start of a hold and for a tap, at least 0.01
    float maxStrengthMultiplier = 1.5f;           // cap, at least minStrengthMultiplier
    float strengthStartSpeed = 0.8f;              // linear growth per second held, at least 0
    float strengthAcceleration = 0.6f;            // quadratic growth per second squared, at least 0
    float holdFirstTriggerDelay = 0.15f;          // seconds before a hold's first stroke, at least 0
    float holdFirstTriggerStrengthMultiplier = 0.8f;  // lowest strength of a hold's first stroke
    bool useUnscaledTime = false;                 // real time instead of game time
    engine::Ref<engine::Image> cooldownImage;     // filled image; may be empty
    std::string notOwnedMessage = "还没有耙子";   // shown when pressed without the rake ("no rake yet")

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnDisable() override;
    void OnUpdate() override;

    // A pointer went down on the button.
    void OnPointerDown(engine::PointerEventData& eventData) override;
    // The pointer that went down was released.
    void OnPointerUp(engine::PointerEventData& eventData) override;
    // A pointer left the button (or a finger was lifted).
    void OnPointerExit(engine::PointerEventData& eventData) override;

    // A player state exists and owns the rake.
    static bool IsUsable();
    // The strength `heldSeconds` into a hold: min + speed · t + acceleration · t², within
    // [min, max].
    float StrengthAt(double heldSeconds) const;
    bool IsPressing() const { return _isPressing; }
    bool HasRakedThisPress() const { return _hasRakedThisPress; }
    double NextRakeTime() const { return _nextRakeTime; }

private:
    void ClampSettings();
    double Now() const;
    LeafManager* Receiver() const;
    bool Request(double now, float strength);
    void CancelPress();

    HoldPointerSet _pointers;
    CooldownImageFill _cooldownFill;
    bool _isPressing = false;
    bool _hasRakedThisPress = false;
    double _pressStartTime = 0;
    double _nextRakeTime = 0;
};

}  // namespace game
