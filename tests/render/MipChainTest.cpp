// Mipmap levels built on the CPU (RenderSettings::uploadMipmapLevels): the levels must be the
// very bytes glGenerateMipmap makes on this renderer, so turning the setting on changes no
// picture, and the renderer must draw the same frame either way.

#include "engine/render/MipChain.h"
#include "engine/render/Texture.h"
#include "tests/render/RenderTestSupport.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using engine::MipChain;

class MipChainTest : public rendertest::RenderTest {
protected:
    static std::vector<std::uint8_t> RandomTexels(int width, int height, unsigned seed) {
        std::mt19937 random(seed);
        std::vector<std::uint8_t> texels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        for (std::uint8_t& t : texels) t = static_cast<std::uint8_t>(random() & 0xff);
        return texels;
    }
    // Every level of a texture the driver made with glGenerateMipmap, level 0 first.
    static std::vector<std::vector<std::uint8_t>> DriverLevels(const std::vector<std::uint8_t>& base, int width, int height) {
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, base.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        std::vector<std::vector<std::uint8_t>> levels;
        for (int level = 0, w = width, h = height;; ++level, w = std::max(1, w / 2), h = std::max(1, h / 2)) {
            levels.emplace_back(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, levels.back().data());
            if (w == 1 && h == 1) break;
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &id);
        return levels;
    }
};

TEST_F(MipChainTest, LevelsAreTheBytesTheDriverMakes) {
    ASSERT_NE(window, nullptr);
    struct Case {
        int width, height;
    };
    // Square, wide, tall, one texel thin, and the sizes the yard's textures come in.
    const Case cases[] = {{2, 2}, {8, 8}, {4, 1}, {1, 16}, {64, 128}, {256, 128}, {128, 128}, {32, 2}};
    unsigned seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        ASSERT_TRUE(MipChain::Supports(c.width, c.height));
        const std::vector<std::uint8_t> base = RandomTexels(c.width, c.height, seed++);
        const std::vector<std::vector<std::uint8_t>> driver = DriverLevels(base, c.width, c.height);
        std::vector<std::uint8_t> level = base, next;
        int w = c.width, h = c.height;
        for (std::size_t l = 1; l < driver.size(); ++l) {
            MipChain::Halve(level.data(), w, h, next);
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
            ASSERT_EQ(next.size(), driver[l].size()) << "level " << l;
            std::size_t differing = 0;
            for (std::size_t i = 0; i < next.size(); ++i) differing += next[i] != driver[l][i];
            EXPECT_EQ(differing, 0u) << "level " << l << " of " << driver.size() - 1;
            level = next;
        }
    }
}

TEST_F(MipChainTest, EverySizeGetsTheLevelsTheDriverMakesAsPictures) {
    ASSERT_NE(window, nullptr);
    struct Case {
        int width, height;
    };
    // Odd and even sides that are not powers of two (the yard's court is 360 × 520), and one
    // that is, through the same call.
    const Case cases[] = {{12, 10}, {3, 1}, {1, 7}, {360, 520}, {16, 4}};
    unsigned seed = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const std::vector<std::uint8_t> base = RandomTexels(c.width, c.height, seed++);
        const std::vector<std::vector<std::uint8_t>> driver = DriverLevels(base, c.width, c.height);
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, c.width, c.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, base.data());
        std::vector<std::uint8_t> scratch;
        MipChain::UploadAnyLevels(base.data(), c.width, c.height, scratch);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), id);  // the texture being filled stays bound
        GLint maxLevel = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
        EXPECT_EQ(static_cast<std::size_t>(maxLevel), driver.size() - 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        for (std::size_t l = 1; l < driver.size(); ++l) {
            std::vector<std::uint8_t> uploaded(driver[l].size());
            glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(l), GL_RGBA, GL_UNSIGNED_BYTE, uploaded.data());
            EXPECT_TRUE(uploaded == driver[l]) << "level " << l;
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &id);
    }
}

TEST_F(MipChainTest, OnlySidesThatArePowersOfTwoAreBuiltHere) {
    EXPECT_TRUE(MipChain::Supports(1, 1));
    EXPECT_TRUE(MipChain::Supports(512, 4));
    EXPECT_FALSE(MipChain::Supports(360, 520));
    EXPECT_FALSE(MipChain::Supports(128, 96));
    EXPECT_FALSE(MipChain::Supports(0, 8));
    EXPECT_FALSE(MipChain::Supports(-4, 8));
}

TEST_F(MipChainTest, AFrameSamplingUploadedLevelsIsTheFrameOfGeneratedOnes) {
    // A textured ground running away from the camera, so the far rows sample small levels,
    // and a quad drawn small with a texture whose sides are not powers of two.
    AddCamera({0, 1.5f, -6}, {12, 0, 0});
    const auto ground = UnlitMaterial({1, 1, 1});
    ground->texture = std::make_shared<engine::Texture>(64, 32, RandomTexels(64, 32, 7));
    AddMesh(engine::MeshFactory::CreatePlane(), ground, {0, 0, 20}, {4, 1, 30});
    const auto odd = UnlitMaterial({1, 1, 1});
    odd->texture = std::make_shared<engine::Texture>(12, 10, RandomTexels(12, 10, 8));
    AddMesh(quad, odd, {2, 1.2f, 9}, {0.8f, 0.8f, 1});

    engine::RenderSettings::uploadMipmapLevels = false;
    RenderFrame();
    const std::vector<std::uint8_t> generated = pixels;
    // A fresh renderer uploads the textures again, this time with their levels built here.
    renderer.reset();
    engine::RenderSettings::uploadMipmapLevels = true;
    std::string error;
    renderer = engine::Renderer::Create(world, *window, &error);
    ASSERT_NE(renderer, nullptr) << error;
    RenderFrame();
    ASSERT_EQ(pixels.size(), generated.size());
    EXPECT_TRUE(pixels == generated);
    EXPECT_GT(CountPixels(rendertest::Bytes(engine::RenderSettings::skyColor)), 0);
}

}  // namespace
