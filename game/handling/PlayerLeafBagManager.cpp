#include "game/handling/PlayerLeafBagManager.h"

#include "engine/core/World.h"
#include "game/control/PlayerLeafSelectionManager.h"
#include "game/player/LeafBagSaveInfo.h"
#include "game/player/PlayerManager.h"

#include <algorithm>
#include <cmath>

// Bags are scene objects, not player state, so the record learns about them only when the
// game saves: every bag standing in the yard (a held one as if dropped where it is) is written
// into the record's bag list, and the list made at start-up stands in for it until then. A
// tied load is thus never lost: the carried count went to 0 when it was tied, and the leaves
// live on in the bag, in the save.

namespace game {

namespace {

bool IsFinite(const engine::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void PlayerLeafBagManager::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "leafBagParent", leafBagParent);
    engine::Visit(v, "leafBagPrefab", leafBagPrefab);
    engine::Visit(v, "tieSpawnRoot", tieSpawnRoot);
    engine::Visit(v, "spawnOffset", spawnOffset);
    engine::Visit(v, "selectionManager", selectionManager);
    engine::Visit(v, "holdRoot", holdRoot);
    engine::Visit(v, "throwForwardForce", throwForwardForce);
    engine::Visit(v, "throwUpwardForce", throwUpwardForce);
    if (v.IsReading()) {
        throwForwardForce = std::max(throwForwardForce, 0.0f);
        throwUpwardForce = std::max(throwUpwardForce, 0.0f);
    }
}

void PlayerLeafBagManager::OnCreate() { PlayerManager::OnBeforeSave.Add(this, &PlayerLeafBagManager::StoreBagsBeforeSave); }

void PlayerLeafBagManager::OnDestroy() {
    PlayerManager::OnBeforeSave.Remove(this, &PlayerLeafBagManager::StoreBagsBeforeSave);
}

// The player state loads its record when it is made; by the first frame it is there.
void PlayerLeafBagManager::OnStart() {
    if (_restored) return;
    const PlayerManager* player = PlayerManager::Instance();
    const PlayerInfo* info = player ? player->GetPlayerInfo() : nullptr;
    if (!info || !leafBagPrefab) return;
    _restored = true;
    RestoreBags(info->leafBags);
}

// ---- tying ---------------------------------------------------------------------------------

bool PlayerLeafBagManager::CanTieFullBag() const {
    const PlayerManager* player = PlayerManager::Instance();
    return player && player->CanCreateLeafbag() && player->CollectedLeafCount() >= player->MaxCollectedLeafCount();
}

bool PlayerLeafBagManager::TryTieFullBag() {
    PlayerManager* player = PlayerManager::Instance();
    if (!CanTieFullBag() || !leafBagPrefab || !player) return false;
    const int count = player->CollectedLeafCount();
    if (count <= 0) return false;
    engine::Vector3 position;
    engine::Quaternion rotation;
    if (const engine::Transform* root = tieSpawnRoot.Get()) {
        position = root->Position();
        rotation = root->Rotation();
    } else {
        position = GetTransform().TransformPoint(spawnOffset);
        rotation = GetTransform().Rotation();
    }
    if (!MakeBag(position, rotation, count)) return false;
    // The area progress stays: the leaves were counted when they were collected.
    player->SetCollectedLeafCount(0);
    return true;
}

LeafBag* PlayerLeafBagManager::MakeBag(const engine::Vector3& position, const engine::Quaternion& rotation,
                                       int leafCount) {
    const engine::GameObject* prefab = leafBagPrefab.Get();
    if (!prefab) return nullptr;
    engine::GameObject* copy = engine::Instantiate(*prefab, leafBagParent.Get());
    if (!copy) return nullptr;
    LeafBag* bag = copy->GetComponentInChildren<LeafBag>(engine::IncludeInactive::Yes);
    if (!bag) {
        engine::Destroy(*copy);
        return nullptr;
    }
    copy->GetTransform().SetPositionAndRotation(position, rotation);
    bag->Initialize(leafCount);
    return bag;
}

// ---- picking, dropping, throwing -----------------------------------------------------------

bool PlayerLeafBagManager::TryTogglePickCurrentLeafBag() {
    if (HasHeldLeafBag()) return ReleaseHeldLeafBag();
    return TryPickCurrentLeafBag();
}

bool PlayerLeafBagManager::TryPickCurrentLeafBag() {
    const PlayerLeafSelectionManager* selection = selectionManager.Get();
    LeafBag* bag = selection ? selection->CurrentLeafBag() : nullptr;
    engine::Transform* hold = holdRoot.Get();
    if (!bag || !hold) return false;
    // One bag in the hand at a time; a held or recycled bag cannot be taken again.
    if (HasHeldLeafBag() || bag->IsHeld() || bag->IsRecycled()) return false;
    _heldLeafBag = bag;
    bag->PickTo(hold);
    return true;
}

bool PlayerLeafBagManager::ReleaseHeldLeafBag() {
    LeafBag* bag = _heldLeafBag.Get();
    if (!bag) return false;
    bag->Release();
    _heldLeafBag = nullptr;
    return true;
}

engine::Vector3 PlayerLeafBagManager::ThrowVelocity() const {
    engine::Vector3 direction = GetTransform().Forward();
    direction.y = 0;
    if (direction.x * direction.x + direction.z * direction.z <= 0.001f) direction = {0, 0, 1};
    direction = engine::math::Normalized(direction);
    return direction * throwForwardForce + engine::Vector3{0, 1, 0} * throwUpwardForce;
}

bool PlayerLeafBagManager::TryThrowHeldLeafBag() {
    LeafBag* bag = _heldLeafBag.Get();
    if (!bag) return false;
    bag->Throw(ThrowVelocity());
    _heldLeafBag = nullptr;
    return true;
}

// ---- bags and the save ---------------------------------------------------------------------

void PlayerLeafBagManager::FindLiveBags(std::vector<LeafBag*>& bags) {
    engine::World* world = engine::World::TryCurrent();
    if (!world) return;
    std::vector<LeafBag*> found;
    world->FindObjectsOfType(found, engine::IncludeInactive::Yes);
    for (LeafBag* bag : found) {
        if (!bag->IsRecycled()) bags.push_back(bag);
    }
}

std::vector<LeafBagSaveInfo> PlayerLeafBagManager::CaptureBags() {
    std::vector<LeafBag*> bags;
    FindLiveBags(bags);
    std::vector<LeafBagSaveInfo> records;
    records.reserve(bags.size());
    for (const LeafBag* bag : bags) {
        const engine::Transform& t = bag->GetTransform();
        records.push_back({bag->ContainedLeafCount(), PlayerInfoVector3(t.Position()), PlayerInfoQuaternion(t.Rotation())});
    }
    return records;
}

int PlayerLeafBagManager::RestoreBags(const std::vector<LeafBagSaveInfo>& records) {
    int made = 0;
    for (const LeafBagSaveInfo& record : records) {
        const engine::Vector3 position = record.position.ToVector3();
        engine::Quaternion rotation = record.rotation.ToQuaternion();
        const float length = std::sqrt(rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z +
                                       rotation.w * rotation.w);
        // A pose that cannot be placed puts the bag in front of the player rather than losing it.
        const bool placeable = IsFinite(position);
        rotation = std::isfinite(length) && length > 1e-4f ? rotation / length : engine::Quaternion{1, 0, 0, 0};
        const engine::Vector3 at = placeable ? position : GetTransform().TransformPoint(spawnOffset);
        if (MakeBag(at, rotation, record.containedLeafCount)) ++made;
    }
    return made;
}

void PlayerLeafBagManager::StoreBagsBeforeSave() {
    PlayerManager* player = PlayerManager::Instance();
    PlayerInfo* info = player ? player->GetPlayerInfo() : nullptr;
    // Until the record's bags stand in the yard, the record's own list is the truth.
    if (!info || !_restored) return;
    info->leafBags = CaptureBags();
}

engine::JsonValue PlayerLeafBagManager::DumpBags() {
    std::vector<LeafBag*> bags;
    FindLiveBags(bags);
    engine::JsonValue list = engine::JsonValue::MakeArray();
    for (const LeafBag* bag : bags) {
        const engine::Vector3 p = bag->GetTransform().Position();
        engine::JsonValue entry = engine::JsonValue::MakeObject();
        entry.Add("containedLeafCount", bag->ContainedLeafCount());
        entry.Add("position", engine::JsonValue::Array{p.x, p.y, p.z});
        entry.Add("held", bag->IsHeld());
        list.Push(std::move(entry));
    }
    return list;
}

}  // namespace game
