/*
 * Writes the scene name and a frame-time summary into the caller's dump, then adds the player's
 * pose to a "player" object that must already be there. Callers therefore add "player" before
 * calling AddTo; without that object, or without a PlayerMoveManager in the world, the function
 * returns early and the dump gains just the first two members.
 */
#include "game/ui/MenuDump.h"

#include "engine/app/FrameStats.h"
#include "engine/app/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/control/PlayerMoveManager.h"

namespace game {

void MenuDump::AddTo(engine::JsonValue& dump) {
    dump.Add("scene", engine::SceneManager::ActiveSceneName());
    const engine::FrameStats::Summary frames = engine::FrameStats::Summarize();
    engine::JsonValue f = engine::JsonValue::MakeObject();
    f.Add("count", frames.frames);
    f.Add("medianMs", static_cast<float>(frames.medianMs));
    f.Add("p95Ms", static_cast<float>(frames.p95Ms));
    f.Add("worstMs", static_cast<float>(frames.worstMs));
    f.Add("gameTime", engine::Time::GameTime());
    dump.Add("frames", std::move(f));
    engine::JsonValue* player = dump.Find("player");
    if (!player || !player->IsObject()) return;
    const PlayerMoveManager* move = engine::World::Current().FindObjectOfType<PlayerMoveManager>();
    if (!move) return;
    const engine::Transform& t = move->GetTransform();
    const engine::Vector3 p = t.Position();
    player->Add("position", engine::JsonValue::Array{p.x, p.y, p.z});
    player->Add("yaw", t.EulerAngles().y);
    // Pitch comes from the move manager, while yaw is read from its transform.
    player->Add("pitch", move->CameraPitch());
}

}  // namespace game
