/*
 * Builds small scenes, has the director draw them into a canvas in memory and checks single
 * pixels. Each probe draws the whole scene again, so a test can change the tree between two checks
 * without running a frame.
 */
#include "SceneFixture.h"

#include "engine/render/Canvas.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/ui/ScrollView.h"

using namespace engine;

namespace {

// Adds a pixel probe to the scene fixture. The canvas has the design size, so one design unit is
// one pixel, and it starts opaque black, which is why black in a check means that nothing was
// drawn there.
class DrawTest : public SceneFixture {
protected:
    // The pixel under a design point, as drawn by the director.
    Color4B drawnAt(float x, float y)
    {
        Canvas canvas(720, 1280);
        canvas.clear(Color4B(0, 0, 0, 255));
        director().drawScene(canvas);
        // Design y runs up and canvas rows run down: y = 0 reads row 1279.
        return canvas.pixelAt(static_cast<int>(x), 1280 - 1 - static_cast<int>(y));
    }
};

TEST_F(DrawTest, VisitDrawsInOrderAndCutsScrollContentToItsWindow)
{
    scene->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 100, 100));
    Node* hidden = LayerColor::create(Color4B(0, 0, 255, 255), 100, 100);
    hidden->setVisible(false);
    scene->addChild(hidden, 5);
    EXPECT_EQ(drawnAt(50, 50), Color4B(255, 0, 0, 255));

    auto* over = LayerColor::create(Color4B(0, 255, 0, 255), 50, 50);
    scene->addChild(over, 1);
    EXPECT_EQ(drawnAt(25, 25), Color4B(0, 255, 0, 255)) << "the higher z-order draws on top";
    EXPECT_EQ(drawnAt(75, 75), Color4B(255, 0, 0, 255));

    ScrollView* view = ScrollView::create();
    view->setContentSize(Size(100, 100));
    view->setInnerContainerSize(Size(100, 300));
    view->setPosition(200, 0);
    scene->addChild(view);
    view->addChild(LayerColor::create(Color4B(255, 255, 255, 255), 100, 300));
    EXPECT_EQ(drawnAt(250, 50), Color4B(255, 255, 255, 255));
    // The white layer reaches up to y = 300, but the window ends at 100.
    EXPECT_EQ(drawnAt(250, 150), Color4B(0, 0, 0, 255)) << "content above the window is cut";
}

TEST_F(DrawTest, SpriteDrawsItsPictureWithCascadedOpacity)
{
    Node* parent = Node::create();
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(0);
    scene->addChild(parent);
    Sprite* sprite = Sprite::create(image("red.png", 40, 40));
    sprite->setPosition(100, 100);
    parent->addChild(sprite);
    EXPECT_EQ(drawnAt(100, 100), Color4B(0, 0, 0, 255)) << "a fully faded parent hides its child";
    parent->setOpacity(255);
    EXPECT_EQ(drawnAt(100, 100), Color4B(255, 0, 0, 255));
    // The 40-pixel picture is centred on x = 100 and ends at 120.
    EXPECT_EQ(drawnAt(125, 100), Color4B(0, 0, 0, 255));
}

} // namespace
