/*
 * Keeps the host's latest answer about the game name in process-wide state, so it outlasts the
 * component that registered the callback.
 */
#include "game/ui/GameNameListener.h"

#include "engine/host/HostMethods.h"

namespace game {

namespace {
struct HeardName {
    std::optional<std::string> name;
    int answers = 0;
};
HeardName& State() {
    static HeardName state;
    return state;
}
}  // namespace

void GameNameListener::OnCreate() {
    engine::RegisterHostMethod(*this, "GetGameNameCallBack", [](const std::string& name) {
        State().name = name;
        // Counts repeated answers too, so a caller can notice one that brings the same name again.
        ++State().answers;
    });
}

const std::optional<std::string>& GameNameListener::Reported() { return State().name; }

void GameNameListener::Forget() { State() = HeardName{}; }

int GameNameListener::AnswerCount() { return State().answers; }

}  // namespace game
