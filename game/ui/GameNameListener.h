#pragma once

#include "engine/core/Component.h"

#include <optional>
#include <string>

namespace game {

// Sits beside the ad bridge on the object the host addresses its answers to and keeps what
// the host last answered to "GetGameName", so the start menu can tell a name that was never
// reported (the title then reads "Quillmoor") from one reported empty (the title is empty).
// The bridge's own GameName cannot tell the two apart.
class GameNameListener final : public engine::Component {
    ENGINE_COMPONENT(GameNameListener)

    void OnCreate() override;

    // The name the host reported, or none when it has not answered yet.
    static const std::optional<std::string>& Reported();
    // Forgets the answer (tests).
    static void Forget();
    // The number of answers heard so far; changes each time the host answers.
    static int AnswerCount();
};

}  // namespace game
