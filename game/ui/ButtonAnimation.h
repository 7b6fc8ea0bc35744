#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Routine.h"
#include "engine/ui/EventInterfaces.h"

namespace game {

// The press effect of the game's buttons: while a pointer holds the button it grows to
// 1 + maxScale at one unit of scale per second of real time, and shrinks back to 1 once the
// pointer lets go. A new press or release cuts the running one short and goes on from the
// current size. Real time, so the effect runs while game time stands still.
//
// The timer is kept within 0 and maxScale: a frame longer than the time left would otherwise
// carry it past the end, and one long frame (a load, a stall) could leave it below 0, so the
// next press would start by shrinking the button below its size or flipping it.
class ButtonAnimation final : public engine::Component,
                              public engine::IPointerDownHandler,
                              public engine::IPointerUpHandler {
    ENGINE_COMPONENT(ButtonAnimation)

    // ---- settings from the scene
    float maxScale = 0.1f;  // largest extra scale while pressed (0.1 means 110 %), at least 0

    void VisitFields(engine::FieldVisitor& v) override;
    void OnDisable() override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;

    // The current extra scale.
    float Timer() const { return timer; }
    bool IsPressing() const { return static_cast<bool>(_press); }
    bool IsReleasing() const { return static_cast<bool>(_release); }

private:
    engine::Routine Press();
    engine::Routine Release();
    void StopBoth();
    void ApplyScale(float extra);
    float MaxScale() const { return maxScale < 0 ? 0 : maxScale; }

    float timer = 0;
    engine::RoutineHandle _press;
    engine::RoutineHandle _release;
};

}  // namespace game
