#include "engine/core/Asset.h"
#include "engine/core/FieldCopy.h"
#include "engine/core/FieldVisitor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

class YardConfig : public Asset {
    ENGINE_ASSET(YardConfig)
public:
    std::int32_t bags = 0;
    std::vector<std::string> tools;
    void VisitFields(FieldVisitor& v) override {
        Visit(v, "bags", bags);
        Visit(v, "tools", tools);
    }
};

class Picture : public Asset {
    ENGINE_ASSET(Picture)
};

class AssetTest : public ::testing::Test {
protected:
    AssetTest() {
        // Two tests load "resources/Yard"; an entry left by an earlier one would bypass the loader
        // and leave loads at 0 where 1 is expected.
        Assets::ClearCache();
        loads = 0;
        Assets::RegisterLoader(YardConfig::StaticAssetTypeName(), [](const std::string& path) {
            ++loads;
            if (path == "resources/Missing") throw AssetError("no file for " + path);
            auto config = std::make_shared<YardConfig>();
            config->bags = 4;
            return config;
        });
    }
    ~AssetTest() override { Assets::ClearCache(); }
    static inline int loads = 0;  // the loader outlives the fixture, so it counts here
};

TEST_F(AssetTest, LoadReadsOnceThenServesTheCachedAsset) {
    const auto first = Assets::Load<YardConfig>("resources/Yard");
    const auto second = Assets::Load<YardConfig>("resources/Yard");
    EXPECT_EQ(first, second);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(first->Path(), "resources/Yard");
    EXPECT_EQ(first->bags, 4);
    // Resources::Load puts "resources/" in front of its path, so "Yard" finds the entry already
    // cached.
    EXPECT_EQ(Resources::Load<YardConfig>("Yard"), first);
}

TEST_F(AssetTest, WrongTypeMissingFileAndUnknownLoaderAreErrors) {
    Assets::Load<YardConfig>("resources/Yard");
    // The path is cached, but as a YardConfig, and the fixture registers no loader for Picture.
    EXPECT_THROW(Assets::Load<Picture>("resources/Yard"), AssetError);
    EXPECT_THROW(Assets::Load<Picture>("textures/leaf"), AssetError);
    EXPECT_THROW(Assets::Load<YardConfig>("resources/Missing"), AssetError);
    std::string error;
    EXPECT_EQ(Assets::TryLoad<YardConfig>("resources/Missing", &error), nullptr);
    EXPECT_NE(error.find("Missing"), std::string::npos);
}

class Sketch : public Asset {
    ENGINE_ASSET(Sketch)
};

TEST_F(AssetTest, OnePathServesOneAssetOfEachType) {
    // A PNG is both a texture and a sprite: the cache keeps one of each for the same path.
    Assets::RegisterLoader(Sketch::StaticAssetTypeName(), [](const std::string&) { return std::make_shared<Sketch>(); });
    const auto config = Assets::Load<YardConfig>("shared/thing");
    const auto picture = Assets::Load<Sketch>("shared/thing");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(Assets::Load<YardConfig>("shared/thing"), config);
    EXPECT_EQ(Assets::Load<Sketch>("shared/thing"), picture);
    Assets::Evict("shared/thing");
    // The old asset is still held by picture, so a new one cannot reuse its address and compare
    // equal by chance.
    EXPECT_NE(Assets::Load<Sketch>("shared/thing"), picture);  // read again after eviction
}

TEST_F(AssetTest, AssetsMadeInCodeJoinTheCache) {
    auto made = std::make_shared<Picture>();
    made->SetPath("textures/made");
    Assets::Add(made);
    EXPECT_EQ(Assets::Load<Picture>("textures/made"), made);
    Assets::ClearCache();
    EXPECT_EQ(Assets::TryLoad<Picture>("textures/made"), nullptr);
}

TEST_F(AssetTest, FilePathJoinsRootPathAndExtension) {
    const std::string before = Assets::Root();
    // Both trailing slashes must shrink to the single one before "resources".
    Assets::SetRoot("/data/assets//");
    EXPECT_EQ(Assets::FilePath("resources/GameInfo", ".json"), "/data/assets/resources/GameInfo.json");
    Assets::SetRoot(before);
}

TEST_F(AssetTest, CopyFieldsCopiesARecordDescription) {
    YardConfig from;
    from.bags = 9;
    from.tools = {"rake", "bag"};
    YardConfig to;
    // The target starts longer than the source: leftovers or appending would show as more than two
    // tools.
    to.tools = {"old", "older", "oldest"};
    CopyFields(from, to);
    EXPECT_EQ(to.bags, 9);
    EXPECT_EQ(to.tools, (std::vector<std::string>{"rake", "bag"}));
}

}  // namespace
