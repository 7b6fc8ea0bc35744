/*
 * Takes one ad overlay through show, update, hide and destruction above a game button that records
 * its events. The same touch is sent while the overlay shows and after it hides, so the button's
 * events tell whether input was blocked.
 */
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiAdOverlay.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace uitest {
namespace {

TEST_F(UiTest, TheAdOverlayShowsUpdatesAndHidesOverEverything) {
    engine::GameObject* canvas = AddCanvas("Game", 100);
    engine::GameObject* button = AddBox("Game Button", canvas, {0, 0}, {400, 400});
    AddRecorder(button);
    auto overlay = std::make_unique<engine::UiAdOverlay>();
    overlay->Show("广告", 3);
    ASSERT_NE(overlay->Root(), nullptr);
    EXPECT_EQ(overlay->Root()->GetScene(), engine::World::PersistentScene) << "kept across scene loads";
    EXPECT_EQ(overlay->Root()->GetComponent<engine::Canvas>()->sortOrder, engine::UiAdOverlay::SortOrder);
    EXPECT_EQ(world.Find("Caption")->GetComponent<engine::Text>()->text, "广告");
    EXPECT_EQ(world.Find("Countdown")->GetComponent<engine::Text>()->text, "3 秒");

    // Nothing below can be pressed while it shows.
    TouchDown(0, AtCanvas(0, 0));
    Frame();
    TouchUp(0, AtCanvas(0, 0));
    Frame();
    EXPECT_TRUE(TakeEvents().empty());

    // Kept to check that a second Show reuses the same object.
    engine::GameObject* root = overlay->Root();
    overlay->Show("广告", 2);
    EXPECT_EQ(overlay->Root(), root) << "one overlay, updated";
    EXPECT_EQ(world.Find("Countdown")->GetComponent<engine::Text>()->text, "2 秒");

    overlay->Hide();
    EXPECT_FALSE(overlay->IsShown());
    TouchDown(0, AtCanvas(0, 0));
    Frame();
    // The press now arrives, so the earlier silence came from the overlay and not from a missed
    // button.
    EXPECT_EQ(TakeEvents().back(), (Event{"Game Button", "down", 0}));

    // Taken before the reset, since the raw root pointer cannot be checked once its object is
    // destroyed.
    const engine::Ref<engine::GameObject> kept(root);
    overlay.reset();  // the overlay's objects go with it
    EXPECT_TRUE(kept.IsNone());
}

}  // namespace
}  // namespace uitest
