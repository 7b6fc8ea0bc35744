#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/json/JsonValue.h"
#include "game/handling/LeafBag.h"

#include <vector>

namespace game {

class PlayerLeafSelectionManager;
struct LeafBagSaveInfo;

// The player's side of the leaf bags: ties a full load into a bag standing in front of the
// player, picks up the bag aimed at, drops or throws the bag in the hand. Bags not yet
// recycled go into the player record when the game saves and stand where they were at the
// next start, with their leaves.
class PlayerLeafBagManager final : public engine::Component {
    ENGINE_COMPONENT(PlayerLeafBagManager)

    // ---- settings from the scene
    engine::Ref<engine::Transform> leafBagParent;  // parent of new bags; the scene root when empty
    engine::Ref<engine::GameObject> leafBagPrefab;  // the bag tying makes; it or a child has a LeafBag
    engine::Ref<engine::Transform> tieSpawnRoot;   // pose of a new bag; see spawnOffset when empty
    engine::Vector3 spawnOffset{0, 0.5f, 1.2f};    // in this object's axes, used without tieSpawnRoot
    engine::Ref<PlayerLeafSelectionManager> selectionManager;  // gives the bag aimed at
    engine::Ref<engine::Transform> holdRoot;       // where a picked bag is held (a child of the camera)
    float throwForwardForce = 8.0f;                // horizontal speed of a throw, at least 0
    float throwUpwardForce = 2.0f;                 // upward speed of a throw, at least 0

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    // ---- read-only
    // A player state exists, bag tying is earned and the carried leaves fill the capacity.
    bool CanTieFullBag() const;
    bool HasHeldLeafBag() const { return _heldLeafBag.Get() != nullptr; }
    LeafBag* HeldLeafBag() const { return _heldLeafBag.Get(); }

    // ---- operations (the ones without a result are for on-screen controls)
    // Ties the whole carried load into a new bag; the player then carries nothing.
    bool TryTieFullBag();
    void TieFullBag() { TryTieFullBag(); }
    // Drops the held bag, or else picks up the aimed one.
    bool TryTogglePickCurrentLeafBag();
    void TogglePickCurrentLeafBag() { TryTogglePickCurrentLeafBag(); }
    // Picks up the bag aimed at. Refused (false, nothing changes) without an aim, a bag aimed
    // at or a hold point, while a bag is held, and when the aimed bag is held or recycled.
    bool TryPickCurrentLeafBag();
    // Drops the held bag where it is; false when none is held.
    bool ReleaseHeldLeafBag();
    void ReleaseHeldLeafBagButton() { ReleaseHeldLeafBag(); }
    // Throws the held bag along the player's horizontal facing, a little upwards.
    bool TryThrowHeldLeafBag();
    void ThrowHeldLeafBag() { TryThrowHeldLeafBag(); }
    // The velocity a throw gives: facing with y dropped, times the forward force, plus the
    // upward force.
    engine::Vector3 ThrowVelocity() const;

    // ---- bags and the save
    // Every bag of the running scenes not yet recycled (held ones included).
    static void FindLiveBags(std::vector<LeafBag*>& bags);
    // The records of those bags, each where it stands now.
    static std::vector<LeafBagSaveInfo> CaptureBags();
    // Makes the bags of `records` at their poses; returns how many were made.
    int RestoreBags(const std::vector<LeafBagSaveInfo>& records);
    // The bags of the running scenes for --dump-state: [{"containedLeafCount","position","held"}].
    static engine::JsonValue DumpBags();

private:
    // A new bag of `leafCount` leaves at a pose, or none when the template has no LeafBag.
    LeafBag* MakeBag(const engine::Vector3& position, const engine::Quaternion& rotation, int leafCount);
    // Handler of PlayerManager::OnBeforeSave: the bags into the player record.
    void StoreBagsBeforeSave();

    engine::Ref<LeafBag> _heldLeafBag;
    bool _restored = false;  // the record's bags were made (once per scene)
};

}  // namespace game
