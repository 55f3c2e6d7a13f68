// Draw nodes: polygon geometry and growth, and the filled polygon with its
// outline landing on the expected pixels on both buffer paths.
#include <gtest/gtest.h>

#include <vector>

#include "scene/DrawNode.h"
#include "renderer/DrawPrimitives.h"
#include "scene/Scene.h"
#include "support/RenderTestSupport.h"

namespace ge {
namespace {

using test::RGBA;

const Vec2 kRect[4] = {Vec2(16, 16), Vec2(48, 16), Vec2(48, 48), Vec2(16, 48)};
const Color4F kRed(1, 0, 0, 1), kGreen(0, 1, 0, 1);

class DrawNodeTest : public test::RenderPathTest {};

TEST_P(DrawNodeTest, PolygonVertexCounts) {
    DrawNode* node = DrawNode::create();
    ASSERT_NE(node, nullptr);
    struct Case {
        float width;
        Color4F border;
        int vertices;
    };
    const Case cases[] = {
        {0, kGreen, 6},                 // fill only: 2 triangles
        {1, kGreen, 30},                // plus 8 outline triangles
        {1, Color4F(0, 1, 0, 0), 6},    // an invisible border draws no outline
    };
    for (const Case& c : cases) {
        node->clear();
        node->drawPolygon(kRect, 4, kRed, c.width, c.border);
        ASSERT_EQ(node->getTriangleVertexCount(), c.vertices);
        const V2F_C4B_T2F* v = node->getTriangleVertices();
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(v[i].texCoords.x, 0.0f);
            EXPECT_EQ(v[i].texCoords.y, 0.0f);
            EXPECT_EQ(v[i].colors.r, 255);
            EXPECT_EQ(v[i].colors.g, 0);
        }
        // Outline vertices carry unit normals.
        for (int i = 6; i < c.vertices; ++i) {
            const Vec2 n = v[i].texCoords;
            EXPECT_NEAR(n.x * n.x + n.y * n.y, 1.0f, 1e-5f);
        }
    }
    // Too few vertices draw nothing.
    node->clear();
    node->drawPolygon(kRect, 2, kRed, 0, kGreen);
    node->drawPolygon(kRect, 1, kRed, 1, kGreen);
    EXPECT_EQ(node->getTriangleVertexCount(), 0);
}

TEST_P(DrawNodeTest, CapacityGrowsAtLeastByDoubling) {
    DrawNode* node = DrawNode::create();
    EXPECT_EQ(node->getTriangleCapacity(), 512);
    for (int i = 0; i < 85; ++i) node->drawPolygon(kRect, 4, kRed, 0, kGreen);
    EXPECT_EQ(node->getTriangleVertexCount(), 510);
    EXPECT_EQ(node->getTriangleCapacity(), 512);
    node->drawPolygon(kRect, 4, kRed, 0, kGreen);
    EXPECT_EQ(node->getTriangleCapacity(), 1024);

    // One polygon of 600 vertices on an empty node: 512 + 600.
    DrawNode* big = DrawNode::create();
    std::vector<Vec2> fan(202, Vec2(1, 1));
    big->drawPolygon(fan.data(), 202, kRed, 0, kGreen);
    EXPECT_EQ(big->getTriangleVertexCount(), 600);
    EXPECT_EQ(big->getTriangleCapacity(), 1112);
}

TEST_P(DrawNodeTest, FillAndOutlineLandOnTheirPixels) {
    Scene* scene = runScene();
    DrawNode* node = DrawNode::create();
    scene->addChild(node);
    renderer->clearDrawStats();
    pass();
    const RGBA none = pixelAt(32, 32);
    EXPECT_EQ(none, (RGBA{0, 0, 0, 255})) << "an empty node draws nothing";

    node->drawPolygon(kRect, 4, kRed, 2, kGreen);
    pass();
    const RGBA red{255, 0, 0, 255}, green{0, 255, 0, 255};
    EXPECT_EQ(pixelAt(32, 32), red);
    EXPECT_EQ(pixelAt(20, 32), red);
    // The outline is 2 wide on each side of every edge: 14 .. 18.
    for (int x : {14, 15, 16, 17}) EXPECT_EQ(pixelAt(x, 32), green) << "x " << x;
    for (int y : {46, 47, 48, 49}) EXPECT_EQ(pixelAt(32, y), green) << "y " << y;
    EXPECT_EQ(pixelAt(15, 15), green) << "corner";
    EXPECT_EQ(pixelAt(12, 32), none);
    EXPECT_EQ(pixelAt(32, 51), none);

    // Cleared, it draws nothing again.
    node->clear();
    pass();
    EXPECT_EQ(pixelAt(32, 32), none);
}

// The immediate helper draws a closed outline in white at once.
TEST_P(DrawNodeTest, DrawPolyDrawsAClosedOutlineAtOnce) {
    runScene();
    gl().ClearColor(0, 0, 0, 1);
    gl().Clear(GL_COLOR_BUFFER_BIT);
    const Vec2 square[4] = {Vec2(10.5f, 10.5f), Vec2(20.5f, 10.5f), Vec2(20.5f, 20.5f), Vec2(10.5f, 20.5f)};
    renderer->clearDrawStats();
    DrawPrimitives::drawPoly(square, 4, true);
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    EXPECT_EQ(renderer->getDrawnVertices(), 4);
    const RGBA white{255, 255, 255, 255}, black{0, 0, 0, 255};
    EXPECT_EQ(pixelAt(15, 10), white);
    EXPECT_EQ(pixelAt(10, 15), white) << "the closing edge";
    EXPECT_EQ(pixelAt(15, 15), black);
    DrawPrimitives::free();
}

INSTANTIATE_TEST_SUITE_P(BufferPaths, DrawNodeTest, ::testing::Bool(), test::bufferPathName);

}  // namespace
}  // namespace ge
