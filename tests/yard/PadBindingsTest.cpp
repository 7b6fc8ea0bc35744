// Every button of a game controller stands for a key; in the shipped yard each of those keys
// must do something, or the pad's button is dead.

#include "tests/yard/ShippedYard.h"

#include "engine/core/EnumInfo.h"
#include "game/control/GamepadBindings.h"
#include "game/control/KeyHoldsButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using engine::KeyCode;

TEST(PadBindings, EveryKeyAPadButtonStandsForDoesSomethingInTheYard) {
    yardtest::ShippedYard yard;
    // The keys the on-screen buttons answer to, and those the game reads itself: the left
    // button collects (the aim), Space jumps (the input hub), J opens the journal and Escape
    // closes panels or pauses.
    std::vector<KeyCode> answered = {KeyCode::Mouse0, KeyCode::Space, KeyCode::J, KeyCode::Escape};
    std::vector<game::KeyHoldsButton*> buttons;
    yard.world->FindObjectsOfType(buttons, engine::IncludeInactive::Yes);
    ASSERT_FALSE(buttons.empty());
    for (const game::KeyHoldsButton* button : buttons) answered.push_back(button->key);

    for (const auto& binding : game::GamepadBindings::Table()) {
        EXPECT_NE(std::find(answered.begin(), answered.end(), binding.key), answered.end())
            << "the pad's " << engine::EnumName(binding.button) << " holds " << engine::EnumName(binding.key)
            << ", which nothing in the yard answers to";
    }
}

}  // namespace
