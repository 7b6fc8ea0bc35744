// Small meshes drawn as vertices moved into place on the CPU (RenderSettings::
// expandMeshesUpToVertices): instanced requests as one plain draw each, mesh renderers
// sharing mesh and material as one draw per camera. The picture must be the one the
// one-by-one path draws, renderers out of view must still be left out, and outlined ones
// must keep their own draw.

#include "engine/render/Graphics.h"
#include "engine/render/OutlineHighlight.h"
#include "engine/render/Texture.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using engine::Color;
using engine::Matrix4;
using engine::Vector3;
using rendertest::Bytes;
using rendertest::Near;
using rendertest::Rgba;
namespace math = engine::math;

class SmallMeshBatchTest : public rendertest::RenderTest {
protected:
    // A lit yard in miniature, seen in perspective from above and to the side: a ground plane,
    // three rows of turned and scaled leaves asked for as instances (two materials, one with
    // an alpha cut-out texture), a dozen leaf renderers of two materials, stretched so that
    // their bent normals need the inverse transpose, and two boxes.
    void BuildScene() {
        AddCamera({0, 4, -9}, {25, 8, 0});
        AddLight({50, 30, 0}, 0.9f);
        AddMesh(engine::MeshFactory::CreatePlane(), LitMaterial({0.3f, 0.6f, 0.3f}), {0, 0, 0}, {2, 1, 2});
        leafMaterials = {LitMaterial({0.9f, 0.5f, 0.1f}), LitMaterial({0.8f, 0.2f, 0.1f})};
        std::vector<std::uint8_t> texels(8 * 8 * 4, 255);
        for (int i = 0; i < 64; ++i) {
            if ((i % 8 + i / 8) % 3 == 0) texels[static_cast<std::size_t>(i) * 4 + 3] = 0;  // cut-out stripes
        }
        leafMaterials[1]->texture = std::make_shared<engine::Texture>(8, 8, std::move(texels));
        leafMaterials[1]->alphaCutoff = 0.5f;
        leafMaterials[1]->twoSided = true;
        for (int i = 0; i < 300; ++i) {
            const float x = static_cast<float>(i % 30) * 0.3f - 4.5f, z = static_cast<float>(i / 30) * 0.5f - 2.0f;
            instances[i % 2].push_back(math::TRS({x, 0.05f, z}, math::Euler(0, static_cast<float>(i) * 37.0f, 10.0f),
                                                 Vector3(0.25f + 0.01f * static_cast<float>(i % 7))));
        }
        for (int i = 0; i < 12; ++i) {
            engine::MeshRenderer* r = AddMesh(leaf, leafMaterials[static_cast<std::size_t>(i % 2)],
                                              {static_cast<float>(i) * 0.6f - 3.3f, 0.4f, -3.0f}, {0.6f, 3.0f, 0.5f});
            r->GetTransform().SetRotation(math::Euler(static_cast<float>(i) * 15.0f, static_cast<float>(i) * 29.0f, 0));
        }
        AddMesh(box, LitMaterial({0.2f, 0.3f, 0.9f}), {-2.5f, 0.5f, 1.5f});
        AddMesh(box, LitMaterial({0.9f, 0.9f, 0.2f}), {2.5f, 0.3f, 1.0f}, {2.5f, 0.6f, 0.8f})
            ->GetTransform()
            .SetRotation(math::Euler(0, 30, 0));
    }
    // One frame: the instances asked for, drawn, the pixels kept.
    void Frame() {
        for (const auto& list : instances) {
            const std::size_t index = static_cast<std::size_t>(&list - instances);
            ASSERT_TRUE(engine::Graphics::DrawMeshInstanced(*leaf, 0, *leafMaterials[index], list));
        }
        RenderFrame();
    }
    // How many pixels differ between two pictures by more than `tolerance` in a channel.
    static int Differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int tolerance) {
        if (a.size() != b.size()) return -1;
        int count = 0;
        for (std::size_t i = 0; i + 3 < a.size(); i += 4) {
            for (std::size_t c = 0; c < 3; ++c) {
                if (std::abs(a[i + c] - b[i + c]) > tolerance) {
                    ++count;
                    break;
                }
            }
        }
        return count;
    }

    std::shared_ptr<engine::Mesh> leaf = engine::MeshFactory::CreateLeaf();
    std::vector<std::shared_ptr<engine::Material>> leafMaterials;
    std::vector<Matrix4> instances[2];
};

TEST_F(SmallMeshBatchTest, ExpandedAndBatchedDrawsPaintThePictureTheOneByOneDrawsPaint) {
    BuildScene();
    engine::RenderSettings::expandMeshesUpToVertices = 0;
    Frame();
    const std::vector<std::uint8_t> oneByOne = pixels;
    const engine::RenderStats plain = renderer->LastFrameStats();
    EXPECT_EQ(plain.instancesExpanded, 0);
    EXPECT_EQ(plain.batchedDrawCalls, 0);
    EXPECT_EQ(plain.renderersDrawn, 15);

    engine::RenderSettings::expandMeshesUpToVertices = engine::RenderSettings::DefaultExpandMeshesUpToVertices;
    Frame();
    const engine::RenderStats expanded = renderer->LastFrameStats();
    EXPECT_EQ(expanded.instancesExpanded, 300);
    EXPECT_EQ(expanded.instancesDrawn, 300);
    EXPECT_EQ(expanded.instancedDrawCalls, 2);
    // The leaf renderers in two draws (one per material), the boxes in one each; the plane
    // (121 vertices) by itself.
    EXPECT_EQ(expanded.batchedDrawCalls, 4);
    EXPECT_EQ(expanded.renderersDrawn, 15);
    EXPECT_EQ(expanded.drawCalls, 1 + 4 + 2);
    EXPECT_LT(expanded.drawCalls, plain.drawCalls);
    // The vertices moved on the CPU can land an ulp away from the GPU's: at most a few edge
    // pixels may flip, and no pixel may change colour by more than rounding.
    EXPECT_LE(Differing(oneByOne, pixels, 2), 8);
    EXPECT_EQ(Differing(oneByOne, pixels, 40), Differing(oneByOne, pixels, 2));
    EXPECT_GT(CountPixels(Bytes(engine::RenderSettings::skyColor)), 0);

    // The same frame again paints exactly the same picture.
    const std::vector<std::uint8_t> first = pixels;
    Frame();
    EXPECT_EQ(Differing(first, pixels, 0), 0);
}

TEST_F(SmallMeshBatchTest, PastTheFramesExpansionBudgetRequestsAreDrawnAsInstances) {
    // 40 requests of 1,023 leaves: the first 32 (261,888 vertices) are expanded, the rest
    // drawn as instances, and the picture is the one of all instances.
    AddCamera({0, 6, -6}, {45, 0, 0});
    const auto material = UnlitMaterial({0.9f, 0.5f, 0.1f});
    std::vector<Matrix4> leaves;
    for (int i = 0; i < 40 * 1023; ++i) {
        leaves.push_back(math::TRS({static_cast<float>(i % 200) * 0.05f - 5, 0, static_cast<float>(i / 200) * 0.05f - 5},
                                   math::Euler(0, static_cast<float>(i) * 37.0f, 0), Vector3(0.08f)));
    }
    const auto frame = [&] {
        for (std::size_t first = 0; first < leaves.size(); first += engine::Graphics::MaxInstancesPerCall) {
            ASSERT_TRUE(engine::Graphics::DrawMeshInstanced(
                *leaf, 0, *material, std::span<const Matrix4>(leaves).subspan(first, engine::Graphics::MaxInstancesPerCall)));
        }
        RenderFrame();
    };
    engine::RenderSettings::expandMeshesUpToVertices = 0;
    frame();
    const std::vector<std::uint8_t> instanced = pixels;
    engine::RenderSettings::expandMeshesUpToVertices = engine::RenderSettings::DefaultExpandMeshesUpToVertices;
    frame();
    EXPECT_EQ(renderer->LastFrameStats().instancesDrawn, 40 * 1023);
    EXPECT_EQ(renderer->LastFrameStats().instancesExpanded, 32 * 1023);
    EXPECT_EQ(renderer->LastFrameStats().instancedDrawCalls, 40);
    EXPECT_LE(Differing(instanced, pixels, 2), 8);
}

TEST_F(SmallMeshBatchTest, BatchedRenderersOutOfViewAreLeftOutAndThoseInViewDrawn) {
    AddCamera({0, 0, -10});
    const auto red = UnlitMaterial({1, 0, 0});
    const auto blue = UnlitMaterial({0, 0, 1});
    AddMesh(box, red, {-1.5f, 0, 0});     // in view
    AddMesh(box, red, {1.5f, 0, 0});      // in view, same batch
    AddMesh(box, blue, {0, 0, -20});      // behind the camera
    AddMesh(box, blue, {60, 0, 0});       // far off to the right
    AddMesh(box, red, {0, 2, 0})->SetEnabled(false);
    RenderFrame();
    EXPECT_EQ(renderer->LastFrameStats().renderersDrawn, 2);
    EXPECT_EQ(renderer->LastFrameStats().renderersCulled, 2);
    EXPECT_EQ(renderer->LastFrameStats().batchedDrawCalls, 1);
    EXPECT_EQ(renderer->LastFrameStats().drawCalls, 1);
    EXPECT_GT(CountPixels({255, 0, 0}), 200);
    EXPECT_EQ(CountPixels({0, 0, 255}), 0);

    // Moved into view, the blue one is drawn in a batch of its own.
    world.FindObjectOfType<engine::Camera>()->GetTransform().SetPosition({0, 0, -30});
    RenderFrame();
    EXPECT_EQ(renderer->LastFrameStats().renderersDrawn, 3);
    EXPECT_EQ(renderer->LastFrameStats().batchedDrawCalls, 2);
    EXPECT_GT(CountPixels({0, 0, 255}), 0);
}

TEST_F(SmallMeshBatchTest, OutlinedRenderersKeepTheirOwnDrawAndTheirOutlineHasNoHoles) {
    engine::Camera* camera = AddCamera({0, 3, -8}, {20, 0, 0});
    camera->clearFlags = engine::CameraClearFlags::SolidColor;
    camera->backgroundColor = Color{0, 0, 0};
    const auto grey = LitMaterial({0.6f, 0.6f, 0.6f});
    AddLight({40, 20, 0}, 1.0f);
    AddMesh(box, grey, {-2, 0.5f, 0});
    engine::MeshRenderer* target = AddMesh(box, grey, {0, 0.5f, 0});
    target->GetTransform().SetRotation(math::Euler(10, 35, 5));
    AddMesh(box, grey, {2, 0.5f, 0});
    auto* outline = target->GetGameObject().AddComponent<engine::OutlineHighlight>();
    outline->color = Color{1, 0, 1};
    outline->width = 2;
    outline->SetHighlighted(true);
    RenderFrame();
    EXPECT_EQ(renderer->LastFrameStats().batchedDrawCalls, 1);  // the other two
    EXPECT_EQ(renderer->LastFrameStats().outlinesDrawn, 1);
    EXPECT_EQ(renderer->LastFrameStats().drawCalls, 4);  // the batch, the box's own, its mask, the outline
    // The outline rings the box and never shows on it: the box's own centre is grey.
    const Vector3 centre = camera->WorldToScreenPoint({0, 0.5f, 0});
    const Rgba middle = Pixel(static_cast<int>(centre.x), static_cast<int>(centre.y));
    EXPECT_FALSE(Near(middle, {255, 0, 255}, 40));
    const int ring = CountPixels({255, 0, 255});
    EXPECT_GT(ring, 40);

    // The same picture as with no batching at all.
    const std::vector<std::uint8_t> batched = pixels;
    engine::RenderSettings::expandMeshesUpToVertices = 0;
    RenderFrame();
    EXPECT_EQ(CountPixels({255, 0, 255}), ring);
    EXPECT_LE(Differing(batched, pixels, 2), 8);
}

}  // namespace

namespace {

// Large meshes drawn by clusters (RenderSettings::clusterMeshesFromTriangles): a camera draws
// only the clusters it sees, and the picture is the one the whole mesh paints.
class ClusteredMeshTest : public rendertest::RenderTest {};

TEST_F(ClusteredMeshTest, OnlyTheClustersInViewAreDrawnAndThePictureIsTheSame) {
    // A lit 40 × 40 plane of 80 × 80 cells (12,800 triangles: 25 clusters), a box standing on
    // it, seen from its middle looking along it: the half behind the camera is out of view.
    AddLight({50, 30, 0}, 0.9f);
    auto ground = engine::MeshFactory::CreatePlane(40.0f, 80);
    engine::MeshRenderer* plane = AddMesh(ground, LitMaterial({0.3f, 0.6f, 0.3f}), {0, 0, 0});
    plane->GetTransform().SetRotation(math::Euler(0, 20, 0));
    AddMesh(box, LitMaterial({0.8f, 0.3f, 0.2f}), {1, 0.5f, 6});
    AddCamera({0, 2, 0}, {15, 0, 0});
    engine::RenderSettings::clusterByHalving = false;  // the grid: 5 × 5 cells of about 512

    engine::RenderSettings::clusterMeshesFromTriangles = 0;
    RenderFrame();
    const std::vector<std::uint8_t> whole = pixels;
    EXPECT_EQ(renderer->LastFrameStats().clustersDrawn, 0);
    const int wholeCalls = renderer->LastFrameStats().drawCalls;

    engine::RenderSettings::clusterMeshesFromTriangles = engine::RenderSettings::DefaultClusterMeshesFromTriangles;
    RenderFrame();
    const engine::RenderStats clustered = renderer->LastFrameStats();
    EXPECT_GT(clustered.clustersDrawn, 0);
    EXPECT_GE(clustered.clustersCulled, 8);  // the half behind and the clusters beside the view
    EXPECT_EQ(clustered.clustersDrawn + clustered.clustersCulled, 25);
    EXPECT_GE(clustered.drawCalls, wholeCalls);
    EXPECT_EQ(pixels, whole);

    // Turned round and back: the other half is drawn, then the same picture again.
    engine::Camera* camera = world.FindObjectOfType<engine::Camera>();
    camera->GetTransform().SetRotation(math::Euler(15, 180, 0));
    RenderFrame();
    EXPECT_GE(renderer->LastFrameStats().clustersCulled, 8);
    EXPECT_NE(pixels, whole);
    camera->GetTransform().SetRotation(math::Euler(15, 0, 0));
    RenderFrame();
    EXPECT_EQ(pixels, whole);
}

// A ground like the yard's: a fine grid in the middle (8 × 8 m of 64 × 64 cells, 8,192
// triangles) and a coarse one of 4 × 4 cells reaching 100 m round it, as one mesh with a
// second sub-mesh (a strip of path) on top.
std::shared_ptr<engine::Mesh> DenseMiddleGround() {
    auto mesh = std::make_shared<engine::Mesh>();
    const auto addGrid = [&](float x0, float z0, float size, int cells, float y, std::vector<std::uint32_t>& out) {
        const auto first = static_cast<std::uint32_t>(mesh->positions.size());
        for (int j = 0; j <= cells; ++j) {
            for (int i = 0; i <= cells; ++i) {
                const float u = static_cast<float>(i) / static_cast<float>(cells), v = static_cast<float>(j) / static_cast<float>(cells);
                mesh->positions.push_back({x0 + u * size, y, z0 + v * size});
                mesh->normals.push_back({0, 1, 0});
                mesh->uvs.push_back({u, v});
            }
        }
        const auto at = [&](int i, int j) { return first + static_cast<std::uint32_t>(j * (cells + 1) + i); };
        for (int j = 0; j < cells; ++j) {
            for (int i = 0; i < cells; ++i) {
                // Clockwise seen from above.
                out.insert(out.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i + 1, j)});
            }
        }
    };
    mesh->subMeshes.resize(2);
    addGrid(-4, -4, 8, 64, 0, mesh->subMeshes[0]);
    addGrid(-100, -100, 200, 4, -0.05f, mesh->subMeshes[0]);
    addGrid(-0.5f, -4, 1, 8, 0.02f, mesh->subMeshes[1]);
    return mesh;
}

TEST_F(ClusteredMeshTest, HalvingKeepsClustersSmallWhereTheMeshIsDenseAndPaintsTheSamePicture) {
    AddLight({50, 30, 0}, 0.9f);
    const auto ground = DenseMiddleGround();
    AddMesh(ground, LitMaterial({0.3f, 0.6f, 0.3f}), {0, 0, 0})->materials.push_back(LitMaterial({0.6f, 0.5f, 0.4f}));
    // Standing south of the fine grid, looking north over its middle through a narrow view:
    // its west and east thirds are out of view.
    engine::Camera* camera = AddCamera({0, 1.7f, -6}, {10, 0, 0});
    camera->fieldOfView = 20;

    engine::RenderSettings::clusterMeshesFromTriangles = 0;
    RenderFrame();
    const std::vector<std::uint8_t> whole = pixels;
    const std::int64_t allTriangles = renderer->LastFrameStats().triangles;
    EXPECT_EQ(allTriangles, 8192 + 32 + 128);

    engine::RenderSettings::clusterMeshesFromTriangles = engine::RenderSettings::DefaultClusterMeshesFromTriangles;
    engine::RenderSettings::clusterByHalving = false;
    RenderFrame();
    EXPECT_EQ(pixels, whole);
    const engine::RenderStats grid = renderer->LastFrameStats();

    engine::RenderSettings::clusterByHalving = true;
    RenderFrame();
    EXPECT_EQ(pixels, whole);
    const engine::RenderStats halved = renderer->LastFrameStats();
    // The grid over the 200 m mesh puts the whole fine grid into one or two cells; halving
    // cuts it into clusters of at most 512 triangles, and the view leaves most of them out.
    EXPECT_GE(halved.clustersDrawn + halved.clustersCulled, (8192 + 32) / 512);
    EXPECT_GE(halved.clustersCulled, 6);
    EXPECT_LT(halved.triangles, grid.triangles * 2 / 3);
    EXPECT_LT(halved.triangles, allTriangles * 2 / 3);

    // The same again, and the same after looking away and back.
    RenderFrame();
    EXPECT_EQ(pixels, whole);
    EXPECT_EQ(renderer->LastFrameStats().triangles, halved.triangles);
    camera->GetTransform().SetRotation(math::Euler(10, 180, 0));
    RenderFrame();
    EXPECT_NE(pixels, whole);
    camera->GetTransform().SetRotation(math::Euler(10, 0, 0));
    RenderFrame();
    EXPECT_EQ(pixels, whole);
}

}  // namespace
