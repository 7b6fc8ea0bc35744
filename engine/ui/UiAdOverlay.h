#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/host/IAdOverlay.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// The desktop host's stand-in advertisement as UI: a dark panel over the whole screen (on a
// canvas above every other, catching every pointer so nothing below can be pressed), the
// caption large in the middle and the seconds left under it. Its objects are made on the
// first Show in the current world, kept across scene loads, and hidden (not destroyed) by
// Hide; a later world gets its own.
class UiAdOverlay final : public IAdOverlay {
public:
    // Above any canvas the game makes.
    static constexpr std::int32_t SortOrder = 30000;

    UiAdOverlay() = default;
    ~UiAdOverlay() override;

    void Show(std::string_view text, int secondsLeft) override;
    void Hide() override;

    // The overlay's root object while it exists in the current world.
    GameObject* Root() const { return _root.Get(); }
    bool IsShown() const;

private:
    void Build(World& world);

    Ref<GameObject> _root;
    Ref<Text> _caption;
    Ref<Text> _countdown;
};

}  // namespace engine
