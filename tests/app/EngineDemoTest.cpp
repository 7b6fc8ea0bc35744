// The engine demo scene, rendered by the real program headless and checked at pixels worked
// out from the demo's camera.

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cstdlib>
#include <memory>

namespace engine {
namespace {

using testing::RunProgram;
using testing::TempDir;

struct Picture {
    int width = 0, height = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> data{nullptr, stbi_image_free};
    // Pixel at screen point (x right, y up from the bottom, as cameras give them).
    const unsigned char* At(int x, int y) const { return data.get() + 4 * ((height - 1 - y) * width + x); }
};

Picture Load(const std::string& file) {
    Picture p;
    int channels = 0;
    p.data.reset(stbi_load(file.c_str(), &p.width, &p.height, &channels, 4));
    return p;
}

class EngineDemoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto* d = new TempDir();
        dir = d;
        result = RunProgram("leafyard", "--headless --scene EngineDemo --frames 90 --screenshot " + d->File("demo.png") +
                                             " --data-dir " + d->File("data"));
    }
    static void TearDownTestSuite() { delete dir; }

    // Where a world point lands in the picture, through the demo's camera.
    Vector2 ScreenOf(const Vector3& world) {
        GameObject* g = this->world.CreateGameObject("Camera");
        g->GetTransform().SetPositionAndRotation({0, 4, -10}, math::Euler(15, 0, 0));
        auto* camera = g->AddComponent<Camera>();
        camera->fieldOfView = 60;
        const Vector3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }

    static inline TempDir* dir = nullptr;
    static inline testing::ProgramResult result;
    World world;
};

TEST_F(EngineDemoTest, ProgramWritesTheLastFrameAsAPng) {
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Picture p = Load(dir->File("demo.png"));
    ASSERT_TRUE(p.data) << "no PNG";
    EXPECT_EQ(p.width, 1280);
    EXPECT_EQ(p.height, 720);
}

TEST_F(EngineDemoTest, SkyGroundAndLitBoxesShowTheirColours) {
    const Picture p = Load(dir->File("demo.png"));
    ASSERT_TRUE(p.data);
    // Top centre is sky: the scene's sky colour (0.53, 0.72, 0.90) as bytes, unlit.
    const unsigned char* sky = p.At(640, 700);
    EXPECT_NEAR(sky[0], 135, 2);
    EXPECT_NEAR(sky[1], 184, 2);
    EXPECT_NEAR(sky[2], 230, 2);
    // Bottom centre is ground seen from above: green clearly above red and blue.
    const unsigned char* ground = p.At(640, 40);
    EXPECT_GT(ground[1], ground[0] + 30);
    EXPECT_GT(ground[1], ground[2] + 30);
    // The middle of each box's front face: red over the red box, blue over the blue box.
    const Vector2 red = ScreenOf({-3, 0.5f, 1.5f});
    const unsigned char* r = p.At(static_cast<int>(red.x), static_cast<int>(red.y));
    EXPECT_GT(r[0], r[1] + 60) << "red box at " << red.x << "," << red.y;
    EXPECT_GT(r[0], r[2] + 60);
    const Vector2 blue = ScreenOf({3, 0.75f, 3});
    const unsigned char* b = p.At(static_cast<int>(blue.x), static_cast<int>(blue.y));
    EXPECT_GT(b[2], b[0] + 60) << "blue box at " << blue.x << "," << blue.y;
}

TEST_F(EngineDemoTest, FallenCratesRestOnTheGroundAndTheHighlightedBoxIsOutlined) {
    const Picture p = Load(dir->File("demo.png"));
    ASSERT_TRUE(p.data);
    // A crate of 0.6 m resting on the ground has its centre 0.3 m up: crate colour there, not
    // the ground's green. (It fell from 3 m; the picture is taken three seconds later.)
    const Vector2 crate = ScreenOf({-1.2f, 0.3f, 3});
    bool crateSeen = false;
    for (int dx = -12; dx <= 12 && !crateSeen; dx += 2) {
        const unsigned char* c = p.At(static_cast<int>(crate.x) + dx, static_cast<int>(crate.y));
        crateSeen = c[0] > c[1] && c[1] > c[2] && c[0] > 120;  // brown: red > green > blue
    }
    EXPECT_TRUE(crateSeen) << "no crate near " << crate.x << "," << crate.y;
    // Walking left from the outlined box's centre, the yellow face ends in a white outline.
    const Vector2 box = ScreenOf({0, 0.5f, 1});
    int x = static_cast<int>(box.x);
    const int y = static_cast<int>(box.y);
    while (x > 0 && p.At(x, y)[2] < 120) --x;  // yellow has little blue; outline and grass differ
    const unsigned char* edge = p.At(x, y);
    EXPECT_GT(edge[0], 220) << "at x " << x;
    EXPECT_GT(edge[1], 220);
    EXPECT_GT(edge[2], 220);
}

}  // namespace
}  // namespace engine
