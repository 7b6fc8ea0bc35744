// The shipped yard with its level of detail: the scene turns it on and caps the awake physics
// leaves, and from the player's eye, for every area, every leaf within 15 m is drawn exactly
// as with every leaf drawn, while farther leaves are never more than before.

#include "tests/yard/ShippedYard.h"

#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "game/foundation/EventSystemManager.h"
#include "game/leafworld/LeafManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace yardtest {
namespace {

using engine::Vector3;

std::vector<engine::Matrix4> DrawnOnce(game::LeafManager& m) {
    std::vector<engine::Matrix4> drawn;
    engine::Graphics::SetInstancedDrawObserver(
        [&](const engine::Mesh&, int, const engine::Material&, std::span<const engine::Matrix4> list) {
            drawn.insert(drawn.end(), list.begin(), list.end());
        });
    m.MarkLeafGridCachesDirty();
    m.RenderDormantLeaves();
    engine::Graphics::SetInstancedDrawObserver(nullptr);
    std::sort(drawn.begin(), drawn.end(),
              [](const engine::Matrix4& a, const engine::Matrix4& b) { return std::memcmp(&a, &b, sizeof a) < 0; });
    return drawn;
}

TEST(YardLeafDetail, WithinFifteenMetresOfThePlayersEyeEveryAreaIsDrawnAsWithEveryLeaf) {
    ShippedYard yard;
    game::LeafManager* m = game::LeafManager::Instance();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->detailSettings.enabled);
    EXPECT_EQ(m->detailSettings.fullDetailDistance, 15.0f);
    EXPECT_EQ(m->maxAwakePhysicalLeaves, 400);
    engine::Camera* camera = m->RenderCamera();
    ASSERT_NE(camera, nullptr);
    const engine::Transform& eye = camera->GetTransform();

    // The eye where the player starts, and the same eye turned round in steps of 45 degrees.
    std::size_t nearCompared = 0;
    for (const game::LeafArea area : m->GetLeafAreasInRuntimeLeaves()) {
        game::EventSystemManager::OnActiveLeafAreaChanged.Invoke(area, true, 0, 0);
        for (int turn = 0; turn < 8; ++turn) {
            camera->GetTransform().SetEulerAngles({10, 45.0f * static_cast<float>(turn), 0});
            const Vector3 at = eye.Position();
            const auto nearOnes = [&](const std::vector<engine::Matrix4>& all, std::size_t& far) {
                std::vector<engine::Matrix4> near;
                far = 0;
                for (const engine::Matrix4& matrix : all) {
                    if (glm::length(Vector3(matrix[3]) - at) < 15.0f) {
                        near.push_back(matrix);
                    } else {
                        ++far;
                    }
                }
                return near;
            };
            m->detailSettings.enabled = false;
            std::size_t farEvery = 0;
            const std::vector<engine::Matrix4> every = nearOnes(DrawnOnce(*m), farEvery);
            m->detailSettings.enabled = true;
            std::size_t farDetailed = 0;
            const std::vector<engine::Matrix4> detailed = nearOnes(DrawnOnce(*m), farDetailed);
            EXPECT_EQ(detailed, every) << engine::EnumName(area) << ", turned " << 45 * turn;
            EXPECT_LE(farDetailed, farEvery);
            nearCompared += every.size();
        }
    }
    EXPECT_GT(nearCompared, 1000u);  // the eye sees leaves of several areas near it
}

TEST(YardLeafDetail, OnlyCellsFifteenMetresAwayDrawTheSimplerLeafAndTheyDrawTheSameLeaves) {
    ShippedYard yard;
    game::LeafManager* m = game::LeafManager::Instance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->detailSettings.simpleLeafDistance, 15.0f);
    engine::Camera* camera = m->RenderCamera();
    ASSERT_NE(camera, nullptr);
    const engine::Transform& eye = camera->GetTransform();
    game::EventSystemManager::OnActiveLeafAreaChanged.Invoke(game::LeafArea::QianYuan, true, 0, 0);
    struct Drawn {
        std::vector<engine::Matrix4> simple, bent;
    };
    const auto draw = [&] {
        Drawn drawn;
        engine::Graphics::SetInstancedDrawObserver(
            [&](const engine::Mesh& mesh, int, const engine::Material&, std::span<const engine::Matrix4> list) {
                auto& into = mesh.Path() == "builtin/leaf-simple" ? drawn.simple : drawn.bent;
                into.insert(into.end(), list.begin(), list.end());
            });
        m->MarkLeafGridCachesDirty();
        m->RenderDormantLeaves();
        engine::Graphics::SetInstancedDrawObserver(nullptr);
        return drawn;
    };
    std::size_t simpleSeen = 0;
    for (int turn = 0; turn < 8; ++turn) {
        camera->GetTransform().SetEulerAngles({10, 45.0f * static_cast<float>(turn), 0});
        const Vector3 at = eye.Position();
        const Drawn withSimple = draw();
        for (const engine::Matrix4& matrix : withSimple.simple) EXPECT_GE(glm::length(Vector3(matrix[3]) - at), 15.0f);
        simpleSeen += withSimple.simple.size();
        // Without the stand-in the same leaves are drawn, all with the leaf's own mesh.
        m->detailSettings.simpleLeafDistance = 0;
        const Drawn without = draw();
        m->detailSettings.simpleLeafDistance = 15.0f;
        EXPECT_TRUE(without.simple.empty());
        EXPECT_EQ(without.bent.size(), withSimple.bent.size() + withSimple.simple.size()) << "turned " << 45 * turn;
        // The same eye draws the same leaves again.
        const Drawn again = draw();
        EXPECT_EQ(again.simple, withSimple.simple);
        EXPECT_EQ(again.bent, withSimple.bent);
    }
    EXPECT_GT(simpleSeen, 1000u);  // the yard reaches well past 15 m from the porch
}

}  // namespace
}  // namespace yardtest
