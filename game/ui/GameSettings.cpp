/*
 * Keeps the player's settings as one record, stores it as JSON in the prefs and passes it on to
 * the application, the audio device, the window and the scene. Load reads the stored text and Set
 * takes a new record; both then call Apply, which ends in ApplyToScene. Load also installs a frame
 * hook that repeats ApplyToScene when the active scene changes, since a new scene brings its own
 * objects. One shared state also remembers the scene's own look speeds, so that a setting
 * multiplies those and not an earlier product.
 */
#include "game/ui/GameSettings.h"

#include "engine/app/Application.h"
#include "engine/app/DisplaySettings.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/json/Json.h"
#include "engine/store/Prefs.h"
#include "game/control/MobileLookArea.h"
#include "game/control/PlayerInputManager.h"
#include "game/control/PlayerMoveManager.h"

#include <cmath>
#include <exception>

namespace game {

namespace {

struct SettingsState {
    SettingsRecord current;
    // True once a stored record was found or Set was called; Apply leaves the window alone until
    // then.
    bool read = false;
    bool loaded = false;
    bool following = false;
    // The scene ApplyToScene last ran for; the frame hook compares it with the active one.
    engine::SceneId appliedScene = 0;
    // The scene's own look speeds, which the settings multiply.
    engine::Ref<PlayerMoveManager> move;
    float moveSensitivity = 0;
    engine::Ref<MobileLookArea> look;
    float lookSensitivity = 0;
    bool lookInvert = false;
};

SettingsState& State() {
    static SettingsState state;
    return state;
}

// One member of the record: kept when present and of the right kind, else the default.
class MemberReader {
public:
    MemberReader(const engine::JsonValue& record, std::vector<std::string>* rejected)
        : _record(record), _rejected(rejected) {}

    void Float(const char* name, float& value, float min, float max) {
        const engine::JsonValue* v = _record.Find(name);
        if (!v) return;
        // The finite test is needed beside the bounds: NaN compares false with both and would pass
        // them.
        if (!v->IsNumber() || !std::isfinite(v->AsFloat()) || v->AsFloat() < min || v->AsFloat() > max) {
            Reject(name);
            return;
        }
        value = v->AsFloat();
    }
    void Int(const char* name, int& value, int min, int max) {
        const engine::JsonValue* v = _record.Find(name);
        if (!v) return;
        // The range is tested before the cast, so the value fits an int.
        if (!v->IsInteger() || v->AsInteger() < min || v->AsInteger() > max) {
            Reject(name);
            return;
        }
        value = static_cast<int>(v->AsInteger());
    }
    void Bool(const char* name, bool& value) {
        const engine::JsonValue* v = _record.Find(name);
        if (!v) return;
        if (!v->IsBool()) {
            Reject(name);
            return;
        }
        value = v->AsBool();
    }
    void WindowMode(const char* name, SettingsWindowMode& value) {
        const engine::JsonValue* v = _record.Find(name);
        if (!v) return;
        if (v->IsString() && v->AsString() == WindowModeName(SettingsWindowMode::Windowed)) {
            value = SettingsWindowMode::Windowed;
        } else if (v->IsString() && v->AsString() == WindowModeName(SettingsWindowMode::FullscreenDesktop)) {
            value = SettingsWindowMode::FullscreenDesktop;
        } else {
            Reject(name);
        }
    }
    void Reject(const char* name) {
        if (_rejected) _rejected->emplace_back(name);
    }

private:
    const engine::JsonValue& _record;
    std::vector<std::string>* _rejected;
};

void FollowScenes() {
    SettingsState& s = State();
    if (s.following) return;
    engine::World* world = engine::World::TryCurrent();
    if (!world) return;
    s.following = true;
    // ApplyToScene notes the active scene even when it finds none of its objects, so the hook
    // searches once per scene change and not in each frame.
    world->AddFrameHook(engine::FramePhase::Input, [world] {
        if (world->ActiveScene() == State().appliedScene) return;
        GameSettings::ApplyToScene();
    });
    // The hook belongs to this world, so the flag is cleared with it and a later Load can hook the
    // next one.
    world->AddDestroyedCallback([] { State().following = false; });
}

}  // namespace

// The names must match those in Read; one that differs would be written but come back as its
// default.
engine::JsonValue GameSettings::ToJson(const SettingsRecord& r) {
    engine::JsonValue o = engine::JsonValue::MakeObject();
    o.Add("mouseSensitivity", r.mouseSensitivity);
    o.Add("invertLook", r.invertLook);
    o.Add("touchLookSensitivity", r.touchLookSensitivity);
    o.Add("masterVolume", r.masterVolume);
    o.Add("effectsVolume", r.effectsVolume);
    o.Add("windowMode", std::string(WindowModeName(r.windowMode)));
    o.Add("resolutionWidth", r.resolutionWidth);
    o.Add("resolutionHeight", r.resolutionHeight);
    o.Add("frameRateCap", r.frameRateCap);
    o.Add("showFrameTime", r.showFrameTime);
    return o;
}

std::string GameSettings::Write(const SettingsRecord& settings) { return engine::Json::Write(ToJson(settings)); }

// Starts from the defaults and lets a good member replace its own, so one bad value costs that
// setting alone. A missing member keeps its default without a report; text that is no JSON object
// is reported once as a whole.
SettingsRecord GameSettings::Read(std::string_view text, std::vector<std::string>* rejected) {
    SettingsRecord r;
    engine::JsonValue record;
    try {
        record = engine::Json::Parse(text);
    } catch (const std::exception&) {
        if (rejected) rejected->emplace_back("(record)");
        return r;
    }
    if (!record.IsObject()) {
        if (rejected) rejected->emplace_back("(record)");
        return r;
    }
    MemberReader m(record, rejected);
    m.Float("mouseSensitivity", r.mouseSensitivity, SettingsRecord::MinSensitivity, SettingsRecord::MaxSensitivity);
    m.Bool("invertLook", r.invertLook);
    m.Float("touchLookSensitivity", r.touchLookSensitivity, SettingsRecord::MinSensitivity, SettingsRecord::MaxSensitivity);
    m.Float("masterVolume", r.masterVolume, 0, 1);
    m.Float("effectsVolume", r.effectsVolume, 0, 1);
    m.WindowMode("windowMode", r.windowMode);
    m.Int("resolutionWidth", r.resolutionWidth, SettingsRecord::MinWidth, SettingsRecord::MaxSize);
    m.Int("resolutionHeight", r.resolutionHeight, SettingsRecord::MinHeight, SettingsRecord::MaxSize);
    int cap = r.frameRateCap;
    m.Int("frameRateCap", cap, 0, 1000);
    // 45 passes the range 0 to 1000 but is none of the three caps, so it stays in the local, the
    // default is kept and the name is reported.
    if (cap == 0 || cap == 30 || cap == 60) {
        r.frameRateCap = cap;
    } else {
        m.Reject("frameRateCap");
    }
    m.Bool("showFrameTime", r.showFrameTime);
    return r;
}

void GameSettings::Load() {
    SettingsState& s = State();
    s.current = SettingsRecord{};
    s.read = false;
    if (engine::Prefs::HasKey(PrefsKey)) {
        std::vector<std::string> rejected;
        s.current = Read(engine::Prefs::GetString(PrefsKey), &rejected);
        s.read = true;
        for (const std::string& name : rejected) {
            engine::Log::Warning("Settings: stored " + name + " cannot be read; its default is used");
        }
    }
    s.loaded = true;
    Apply();
    FollowScenes();
}

const SettingsRecord& GameSettings::Current() { return State().current; }

bool GameSettings::WasRead() { return State().read; }

bool GameSettings::IsLoaded() { return State().loaded; }

void GameSettings::Set(const SettingsRecord& settings) {
    SettingsState& s = State();
    s.current = settings.Clamped();
    // Has to come before Apply, which requests the window's mode and size just when this is set.
    s.read = true;
    Apply();
    engine::Prefs::SetString(PrefsKey, Write(s.current));
    engine::Prefs::Flush();
}

void GameSettings::Apply() {
    const SettingsRecord& r = State().current;
    engine::Application::SetTargetFrameRate(r.frameRateCap == 0 ? -1 : r.frameRateCap);
    // One device volume carries both settings: 0.5 and 0.8 give 0.4, and either at 0 mutes.
    engine::AudioDevice::SetMasterVolume(r.masterVolume * r.effectsVolume);
    // A fresh install keeps the window the command line asked for.
    if (State().read) {
        engine::DisplaySettings::Request(r.windowMode == SettingsWindowMode::FullscreenDesktop
                                             ? engine::DisplayMode::FullscreenDesktop
                                             : engine::DisplayMode::Windowed,
                                         r.resolutionWidth, r.resolutionHeight);
    }
    ApplyToScene();
}

void GameSettings::ApplyToScene() {
    SettingsState& s = State();
    engine::World* world = engine::World::TryCurrent();
    if (!world) return;
    s.appliedScene = world->ActiveScene();
    const SettingsRecord& r = s.current;
    if (PlayerMoveManager* move = world->FindObjectOfType<PlayerMoveManager>(engine::IncludeInactive::Yes)) {
        // A different object means a new baseline, which has to be taken before the write below.
        // With a scene speed of 2, a setting of 1.5 gives 3 and a later 0.5 gives 1; multiplying
        // the field itself would give 1.5.
        if (s.move.Get() != move) {
            s.move = move;
            s.moveSensitivity = move->mouseSensitivity;
        }
        move->mouseSensitivity = s.moveSensitivity * r.mouseSensitivity;
    }
    if (MobileLookArea* look = world->FindObjectOfType<MobileLookArea>(engine::IncludeInactive::Yes)) {
        if (s.look.Get() != look) {
            s.look = look;
            s.lookSensitivity = look->sensitivity;
            s.lookInvert = look->invertY;
        }
        look->sensitivity = s.lookSensitivity * r.touchLookSensitivity;
        // Inverts relative to the scene: with invertY already true there, invertLook turns it to
        // false.
        look->invertY = s.lookInvert != r.invertLook;
    }
    if (PlayerInputManager* input = world->FindObjectOfType<PlayerInputManager>(engine::IncludeInactive::Yes)) {
        // No baseline here: the setting replaces the scene's value.
        input->invertMouseY = r.invertLook;
    }
}

void GameSettings::Reset() { State() = SettingsState{}; }

}  // namespace game
