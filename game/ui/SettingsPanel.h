#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <array>
#include <string>

namespace game {

// The settings panel, the same in the start menu and the pause panel: one row per setting
// with its value between a "<" and a ">" button, and a close button. A change applies at
// once and is kept (GameSettings). The panel lays its rows out itself when it is created, so
// a scene needs only the object with this component (and, for the dimmed screen behind, an
// image). It is on the open-panel stack while it shows, so Escape closes it.
class SettingsPanel final : public engine::Component {
    ENGINE_COMPONENT(SettingsPanel)

    enum class Row {
        MouseSensitivity,
        InvertLook,
        TouchLookSensitivity,
        MasterVolume,
        EffectsVolume,
        WindowMode,
        Resolution,
        FrameRateCap,
        ShowFrameTime,
    };
    static constexpr int RowCount = 9;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    // Moves a setting one step down (-1) or up (+1), wrapping the choices of a list.
    void Change(Row row, int direction);
    void Close();
    // The value a row shows now.
    std::string ValueText(Row row) const;
    // The row's buttons (for tests and scripts): "<" and ">".
    engine::Button* LessButton(Row row) const { return _rows[Index(row)].less.Get(); }
    engine::Button* MoreButton(Row row) const { return _rows[Index(row)].more.Get(); }
    engine::Button* CloseButton() const { return _close.Get(); }

private:
    struct RowWidgets {
        engine::Ref<engine::Text> value;
        engine::Ref<engine::Button> less;
        engine::Ref<engine::Button> more;
    };
    static std::size_t Index(Row row) { return static_cast<std::size_t>(row); }
    void Build();
    void Refresh();

    std::array<RowWidgets, RowCount> _rows;
    engine::Ref<engine::Button> _close;
    bool _built = false;
};

}  // namespace game
