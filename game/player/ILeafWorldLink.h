#pragma once

// What the player state asks of the leaf world. The leaf world (LeafManager) implements this
// and registers itself while it exists:
//
//     void LeafManager::OnCreate() { ILeafWorldLink::Register(this); }
//     void LeafManager::OnDestroy() { ILeafWorldLink::Unregister(this); }
//
// and once it has reported the exact leaf total of every area at start-up it calls
// PlayerManager::OnLeafWorldAreaTotalsSynchronized(). Until a leaf world registers, the player
// state saves and deletes only its own record, and the debug completion counts no leaves.

#include "engine/json/JsonValue.h"
#include "game/foundation/GameEnums.h"

#include <vector>

namespace game {

class ILeafWorldLink {
public:
    virtual ~ILeafWorldLink() = default;

    // Writes every area's leaf-world record into the store, without flushing (the player
    // state flushes once after both records are written).
    virtual void SaveLeafWorld() = 0;
    // Removes every area's leaf-world record from the store, without flushing.
    virtual void DeleteLeafWorldSave() = 0;
    // Marks every leaf of `area` not yet collected as collected; returns how many it marked.
    virtual int DebugCollectAllLeavesInArea(LeafArea area) = 0;
    // Fills `order` with the areas of the spawn areas active in the scene, in clearing order,
    // each once; leaves it empty when there are none.
    virtual void GetSpawnAreaOrder(std::vector<LeafArea>& order) = 0;
    // The leaf world's part of the state dump: {"leaves","collected","physical","perArea"}.
    virtual engine::JsonValue DumpState() = 0;

    // Makes `link` the leaf world the player state talks to (a later one replaces an earlier).
    static void Register(ILeafWorldLink* link);
    // Forgets `link` when it is the registered one.
    static void Unregister(ILeafWorldLink* link);
    // The registered leaf world, or none.
    static ILeafWorldLink* Current();

protected:
    ILeafWorldLink() = default;
    ILeafWorldLink(const ILeafWorldLink&) = default;
    ILeafWorldLink& operator=(const ILeafWorldLink&) = default;
};

}  // namespace game
