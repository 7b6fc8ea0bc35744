#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"

namespace game {

// The small counter in a corner: frames per second and the frame time (the work of a frame,
// as FrameStats measures it), averaged over half a second of real time. It shows while the
// player's "show frame time" setting is on.
class FrameTimeCounter final : public engine::Component {
    ENGINE_COMPONENT(FrameTimeCounter)

    // ---- settings from the scene
    engine::Ref<engine::Text> text;  // a child of this object, switched on and off

    static constexpr double Interval = 0.5;  // seconds of real time per figure

    void VisitFields(engine::FieldVisitor& v) override;
    void OnUpdate() override;

private:
    double _elapsed = 0;
    double _workMs = 0;
    int _frames = 0;
    int _shown = -1;  // whether the text was last shown, -1 not yet
};

}  // namespace game
