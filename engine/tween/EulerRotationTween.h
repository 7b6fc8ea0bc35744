#pragma once

#include "engine/core/Math.h"
#include "engine/tween/TweenCore.h"

#include <functional>

namespace engine {

// A rotation tween to Euler angles in degrees. The angles, not the rotations, are eased, so
// with RotateMode::FastBeyond360 a tween can turn more than half a turn (or several turns);
// with RotateMode::Fast each angle goes the shorter way round.
class EulerRotationTween final : public TweenCore {
public:
    EulerRotationTween(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter,
                       const Vector3& endDegrees, float duration, RotateMode mode);

protected:
    void Startup() override;
    bool ApplyCycle(int cycle, float timeFraction, InnerCallbacks callbacks) override;
    bool RewindToStart() override;

private:
    std::function<Quaternion()> _getter;
    std::function<void(Quaternion)> _setter;
    Vector3 _endDegrees;
    RotateMode _mode;
    Quaternion _from{1, 0, 0, 0};
    Quaternion _to{1, 0, 0, 0};
    Vector3 _fromDegrees{0, 0, 0};
    Vector3 _changeDegrees{0, 0, 0};
};

}  // namespace engine
