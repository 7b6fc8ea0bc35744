#pragma once

#include "engine/core/Component.h"

#include <string_view>

namespace game {

// What a scene object listing "EventSystemManager" gets: a component that does nothing. The
// hub itself is static (EventSystemManager.h) and needs no object, but scenes authored with
// one in them still load.
class EventSystemManagerComponent final : public engine::Component {
public:
    static constexpr std::string_view StaticTypeName() { return "EventSystemManager"; }
    std::string_view TypeName() const override { return StaticTypeName(); }
};

}  // namespace game
