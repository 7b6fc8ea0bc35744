/*
 * Adds up real time, frame work and frames while the counter is on, and writes their averages to
 * the label once half a second has passed.
 */
#include "game/ui/FrameTimeCounter.h"

#include "engine/app/FrameStats.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/ui/GameSettings.h"

#include <cmath>
#include <cstdio>

namespace game {

void FrameTimeCounter::VisitFields(engine::FieldVisitor& v) { engine::Visit(v, "text", text); }

void FrameTimeCounter::OnUpdate() {
    engine::Text* label = text.Get();
    if (!label) return;
    const bool show = GameSettings::Current().showFrameTime;
    // The start value -1 equals neither 0 nor 1, so the first update sets the label's object
    // either way.
    if (_shown != static_cast<int>(show)) {
        _shown = static_cast<int>(show);
        label->GetGameObject().SetActive(show);
        _elapsed = 0;
        _workMs = 0;
        _frames = 0;
    }
    if (!show) return;
    _elapsed += engine::Time::UnscaledDeltaTime();
    _workMs += engine::FrameStats::LastMs();
    ++_frames;
    if (_elapsed < Interval) return;
    char line[64];
    // 30 frames in 0.5 s give 60 fps; the second figure is work per frame, so it can lie below
    // 1000 / fps.
    std::snprintf(line, sizeof line, "%.0f fps  %.1f ms", static_cast<double>(_frames) / _elapsed, _workMs / _frames);
    label->SetText(line);
    _elapsed = 0;
    _workMs = 0;
    _frames = 0;
}

}  // namespace game
