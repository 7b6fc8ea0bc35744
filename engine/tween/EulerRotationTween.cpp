/*
 * Eases a rotation as three Euler angles in degrees and hands the resulting quaternion to a
 * setter. Startup reads the start rotation once and works out the change per axis; ApplyCycle then
 * scales that change by the eased progress, and RewindToStart puts the start rotation back.
 */
#include "engine/tween/EulerRotationTween.h"

#include <utility>

namespace engine {

EulerRotationTween::EulerRotationTween(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter,
                                       const Vector3& endDegrees, float duration, RotateMode mode)
    : _getter(std::move(getter)), _setter(std::move(setter)), _endDegrees(endDegrees), _mode(mode) {
    _duration = duration > 0 ? duration : 0;
}

void EulerRotationTween::Startup() {
    _from = _getter();
    _fromDegrees = math::EulerAngles(_from);
    if (_relative) {
        _changeDegrees = _endDegrees;
    } else if (_mode == RotateMode::Fast) {
        // From 350 to 10 degrees the change is +20, not -340, so halfway the angle is 360.
        _changeDegrees = {math::DeltaAngle(_fromDegrees.x, _endDegrees.x), math::DeltaAngle(_fromDegrees.y, _endDegrees.y),
                          math::DeltaAngle(_fromDegrees.z, _endDegrees.z)};
    } else {
        _changeDegrees = _endDegrees - _fromDegrees;
    }
    // The end rotation is built from the asked angles, not from start + change, so it is
    // exactly what setting those angles directly would give.
    _to = math::Euler(_relative ? _fromDegrees + _endDegrees : _endDegrees);
}

bool EulerRotationTween::ApplyCycle(int, float timeFraction, InnerCallbacks) {
    const float e = Evaluate(_ease, timeFraction);
    // Both ends use the stored quaternions, so the start is restored exactly as read, without a
    // round trip through Euler angles.
    if (e == 0) {
        _setter(_from);
    } else if (e == 1) {
        _setter(_to);
    } else {
        _setter(math::Euler(_fromDegrees + _changeDegrees * e));
    }
    return Alive();
}

bool EulerRotationTween::RewindToStart() {
    _setter(_from);
    return Alive();
}

}  // namespace engine
