#pragma once

// The enumerations every subsystem shares. Their enumerator names are written into the saved
// player record (dictionary keys go by name), so renaming or reordering one breaks old saves:
// the spelling and the order here are fixed.

#include "engine/core/EnumInfo.h"

#include <cstdint>

namespace game {

// The seven yard areas; without another order they are cleared in this one.
ENGINE_ENUM(LeafArea, MenLang, LanQiuChang, CheDao, CheKu, RuKou, QianYuan, GongJuPeng)

// Upgradable abilities. The rake and blower values are only shown, never applied.
ENGINE_ENUM(RankType, ContinuesCollect, CollectTime, CollectLeafCount, RakeLength, RakeRadius, RakeStrength,
            BlowerStrength, BlowerRadius, BlowerAccuracy)

// Tools that can be bought in the yard.
ENGINE_ENUM(ToolType, Rake, MediumLeafBag, HighLeafBag, ChuiYeJi)

// What completing an area grants: dash, speed, leaf value, tool-shed key, bag tying.
ENGINE_ENUM(AreaRewardType, ChongCi, SuDu, LuoYeJiaZhi, GongJuPengDingYaoShi, BangDaiNengLi)

// Kinds of object the camera ray can target. `Other` has no implementer but keeps its slot.
ENGINE_ENUM(PlayerRaycastTargetType, Leaf, TrashBin, Other, LeafBag, SceneTool)

// Sound effects of the audio service.
ENGINE_ENUM(AudioType, LeafGrab)

}  // namespace game
