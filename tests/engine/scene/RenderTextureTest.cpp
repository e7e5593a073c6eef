/*
 * Draws small solid squares into an off-screen target and compares single pixels with positions
 * worked out by hand. Contents reach a target between beginWithClear and end, and are read back
 * with pixelAt or readPixels, whose rows count from the top while node positions count from the
 * bottom. Tests that care about the game frame add the target to the scene and sample a freshly
 * drawn canvas through drawnAt.
 */
#include "SceneFixture.h"

#include "engine/image/Texture.h"
#include "engine/render/Canvas.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

const Color4B kClear(0, 0, 0, 0);
const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);

class RenderTextureTest : public SceneFixture {
protected:
    // An opaque square of one colour, shown by a sprite anchored at its bottom left.
    static Sprite* square(int side, Color4B color, Vec2 at)
    {
        // Red goes in the lowest byte and alpha in the highest, so kRed packs to 0xFF0000FF. The
        // cast on alpha matters: 255 shifted left by 24 does not fit a signed int.
        const uint32_t word = color.r | color.g << 8 | color.b << 16 | static_cast<uint32_t>(color.a) << 24;
        auto* texture = Texture::create(side, side, std::vector<uint32_t>(static_cast<size_t>(side) * side, word));
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setPosition(at);
        return sprite;
    }

    // The game frame's pixel under a design point.
    Color4B drawnAt(float x, float y)
    {
        // Each call renders the whole scene again onto an opaque black canvas, so pixels no node
        // covers read (0, 0, 0, 255). Canvas rows run downwards, hence the flip: design y 96 is
        // row 1183.
        Canvas frame(720, 1280);
        frame.clear(Color4B(0, 0, 0, 255));
        director().drawScene(frame);
        return frame.pixelAt(static_cast<int>(x), 1280 - 1 - static_cast<int>(y));
    }
};

TEST_F(RenderTextureTest, DrawsNodesWhereTheyAreInTheWorldThroughItsDesignWindow)
{
    // The sprite sits inside a moved parent: the target must use the whole chain.
    Node* parent = Node::create();
    parent->setPosition(100, 40);
    scene->addChild(parent);
    Sprite* sprite = square(4, kRed, Vec2(10, 20)); // world (110, 60) .. (114, 64)
    parent->addChild(sprite);

    struct Case {
        const char* name;
        Vec2 origin;
        int x, y; // top-left based pixel of the sprite's bottom-left corner
    };
    // World y 60 is 60 rows above the bottom row 127, so row 67. With the origin at (108, 58) the
    // same corner lands at (110 - 108, 60 - 58) = (2, 2), which is column 2, row 125.
    const Case cases[] = {
        {"window at the design origin", {0, 0}, 110, 128 - 1 - 60},
        {"window moved onto the sprite", {108, 58}, 2, 128 - 1 - 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderTexture* target = RenderTexture::create(128, 128);
        ASSERT_NE(target, nullptr);
        target->setDesignOrigin(c.origin);
        target->beginWithClear(kClear);
        target->visit(sprite);
        target->end();
        EXPECT_EQ(target->pixelAt(c.x, c.y), kRed);
        EXPECT_EQ(target->pixelAt(c.x + 3, c.y - 3), kRed) << "the sprite's top-right pixel";
        // The neighbours to the left, below and to the right must stay clear, so a picture shifted
        // or stretched by a single pixel fails.
        EXPECT_EQ(target->pixelAt(c.x - 1, c.y), kClear);
        EXPECT_EQ(target->pixelAt(c.x, c.y + 1), kClear);
        EXPECT_EQ(target->pixelAt(c.x + 4, c.y - 3), kClear);
    }
}

TEST_F(RenderTextureTest, WriteMaskKeepsTheOtherChannelsAndReadBackSeesBoth)
{
    RenderTexture* target = RenderTexture::create(8, 8);
    Sprite* left = square(6, kRed, Vec2(0, 0));
    Sprite* right = square(6, kGreen, Vec2(2, 0));

    // The clear comes before the first mask because clears obey the mask too; with red alone
    // enabled it would leave the other channels as they were.
    target->beginWithClear(kClear);
    target->setColorMask({true, false, false, false});
    target->visit(left);
    target->setColorMask({false, true, false, false});
    target->visit(right);
    target->end();
    // The mask outlives end(), so it is put back by hand.
    target->setColorMask(ColorMask::all());

    // Bottom row of the target (pixel row 7): columns 0-1 red only, 2-5 both, 6-7 green only.
    const auto row = target->readPixels(0, 7, 8, 1);
    ASSERT_EQ(row.size(), 8u * 4);
    // Red and green expected in each column. The left square spans columns 0 to 5 and the right
    // one 2 to 7, so they share 2 to 5, where the second draw must not erase the first one's red.
    const unsigned char expected[8][2] = {{255, 0},   {255, 0},   {255, 255}, {255, 255},
                                          {255, 255}, {255, 255}, {0, 255},   {0, 255}};
    for (int x = 0; x < 8; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(row[x * 4], expected[x][0]);
        EXPECT_EQ(row[x * 4 + 1], expected[x][1]);
        EXPECT_EQ(row[x * 4 + 3], 0) << "alpha was masked off for both draws";
    }

    // A clear honours the mask too: wiping only red leaves the green shape.
    target->setColorMask({true, false, false, false});
    // Pixel (3, 7) held red and green and keeps its green; (0, 7) held red alone and ends up equal
    // to kClear.
    target->clear(kClear);
    EXPECT_EQ(target->pixelAt(3, 7), Color4B(0, 255, 0, 0));
    EXPECT_EQ(target->pixelAt(0, 7), kClear);
}

TEST_F(RenderTextureTest, ShownInTheTreeLikeASpriteAndRedrawnAfterEachEnd)
{
    RenderTexture* target = RenderTexture::create(20, 10);
    target->setPosition(100, 100); // centred there: covers (90, 95) .. (110, 105)
    scene->addChild(target);
    target->beginWithClear(kRed);
    target->end();
    // Samples sit one pixel inside two opposite corners and just beyond the left and top edges,
    // which pins both the size and the centring.
    EXPECT_EQ(drawnAt(91, 96), kRed);
    EXPECT_EQ(drawnAt(109, 104), kRed);
    EXPECT_EQ(drawnAt(89, 100), Color4B(0, 0, 0, 255));
    EXPECT_EQ(drawnAt(100, 106), Color4B(0, 0, 0, 255));

    // New content after the picture was shown once: the frame must show it,
    // and the renderer must hear that something changed.
    const uint64_t before = Node::visualChangeCount();
    target->beginWithClear(kGreen);
    target->end();
    EXPECT_GT(Node::visualChangeCount(), before);
    EXPECT_EQ(drawnAt(100, 100), kGreen);

    target->setOpacity(128);
    // Opacity 128 over the black canvas leaves 255 * 128 / 255 = 128 of green; the tolerance of 1
    // allows for rounding in the blend.
    const Color4B faded = drawnAt(100, 100);
    EXPECT_NEAR(faded.g, 128, 1);
    EXPECT_EQ(faded.r, 0);
}

TEST_F(RenderTextureTest, TargetOffScreenLeavesTheFrameAlone)
{
    // Neither the target nor the sprite is added to the scene, so filling the target must not
    // count as a visible change.
    RenderTexture* target = RenderTexture::create(16, 16);
    Sprite* sprite = square(4, kGreen, Vec2(0, 0));
    const uint64_t before = Node::visualChangeCount();
    target->beginWithClear(kRed);
    target->visit(sprite);
    target->end();
    EXPECT_EQ(Node::visualChangeCount(), before) << "a read-back target does not cost a frame";
}

TEST_F(RenderTextureTest, VisitingItselfDrawsNothingIntoItself)
{
    RenderTexture* target = RenderTexture::create(8, 8);
    // With this anchor the target's own picture would cover its whole window, pixel (4, 4)
    // included, if it were drawn into itself.
    target->setAnchorPoint(Vec2(0, 0));
    target->beginWithClear(kRed);
    target->visit(target);
    target->end();
    EXPECT_EQ(target->pixelAt(4, 4), kRed);
}

TEST_F(RenderTextureTest, RefusesSizesNoPictureCouldHave)
{
    // The last pair has two sides that are each within kMaxSide, yet it must be refused, so the
    // limit also applies to the sides taken together.
    const int sizes[][2] = {{0, 10}, {10, 0}, {-1, 5}, {Image::kMaxSide + 1, 1}, {Image::kMaxSide, Image::kMaxSide}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]));
        EXPECT_EQ(RenderTexture::create(size[0], size[1]), nullptr);
    }
    RenderTexture* one = RenderTexture::create(1, 1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->getContentSize(), Size(1, 1));
    // The rectangle from (-5, -5) overlaps the target in one pixel, which gives 4 bytes.
    EXPECT_TRUE(one->readPixels(-5, -5, 100, 100).size() == 4u) << "read-back is clamped to the target";
}

} // namespace
