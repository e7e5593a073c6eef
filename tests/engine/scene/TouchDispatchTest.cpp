/*
 * Checks which listeners hear a touch or a key, and in what order, by having handlers write names
 * to a shared log. Touches are offered from the front-most drawn node backwards; a listener that
 * returns true from onTouchBegan claims the touch and later gets its end. Several tests first run
 * a frame so that the autorelease pool lets go and the tree holds the last references, which makes
 * removal inside a handler really free the node.
 */
#include "SceneFixture.h"

#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/events/EventListener.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"

#include <vector>

using namespace engine;

namespace {

class TouchDispatchTest : public SceneFixture {
protected:
    // A 100 x 100 node at (0, 0) whose listener logs its name and claims.
    Node* touchable(Node* parent, const std::string& name, int z, bool swallow)
    {
        Node* node = Node::create();
        node->setContentSize(Size(100, 100));
        parent->addChild(node, z);
        auto* listener = TouchListener::create();
        listener->setSwallowTouches(swallow);
        // The name is logged before the hit test, so the log shows who was asked, including
        // listeners that then decline.
        listener->onTouchBegan = [this, name, node](const Touch& touch, Event*) {
            log.push_back(name);
            return node->hitTest(touch.location);
        };
        listener->onTouchEnded = [this, name](const Touch&, Event*) { log.push_back(name + " ended"); };
        director().getEventDispatcher().addListenerWithSceneGraphPriority(listener, node);
        return node;
    }

    std::vector<std::string> log;
};

TEST_F(TouchDispatchTest, FrontMostDrawnNodeHearsFirstAndSwallowingStopsTheRest)
{
    Node* back = Layer::create();
    scene->addChild(back, 0);
    Node* front = Layer::create();
    scene->addChild(front, 1);
    touchable(back, "back", 0, true);
    touchable(front, "front-low", -1, false); // drawn before its parent's other children
    touchable(front, "front-high", 5, false);
    touchable(back, "back-top", 10, false); // high z, but inside the layer drawn first

    tap(50, 50);
    // Draw order is back, back-top, front-low, front-high, and touches go through it in reverse.
    // The one swallowing listener is asked last, so each of the four claims the touch and each
    // hears its end, in the same order.
    EXPECT_EQ(log,
              (std::vector<std::string>{"front-high", "front-low", "back-top", "back", "front-high ended",
                                        "front-low ended", "back-top ended", "back ended"}));
}

TEST_F(TouchDispatchTest, HiddenAndDetachedNodesGetNothing)
{
    Node* hiddenParent = Layer::create();
    scene->addChild(hiddenParent, 1);
    // This node is in front and would swallow the touch, so "shown" hears it only if the parent's
    // invisibility also covers its children.
    touchable(hiddenParent, "hidden", 0, true);
    hiddenParent->setVisible(false);
    touchable(scene, "shown", 0, true);
    Node* offstage = Node::create();
    offstage->setContentSize(Size(100, 100));
    auto* listener = TouchListener::create();
    // Claims without a hit test, so a listener attached to a node outside the scene would be sure
    // to appear in the log if it were asked.
    listener->onTouchBegan = [this](const Touch&, Event*) {
        log.push_back("offstage");
        return true;
    };
    director().getEventDispatcher().addListenerWithSceneGraphPriority(listener, offstage);

    tap(50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"shown", "shown ended"}));
    offstage->retain(); // it was only autoreleased; free it explicitly to prove the listener goes with it
    frames(1);
    // Counted after the pool has let go, so the release below drops the node's last reference and
    // the difference of 1 is its listener.
    const size_t before = director().getEventDispatcher().listenerCount();
    offstage->release();
    EXPECT_EQ(director().getEventDispatcher().listenerCount(), before - 1);
}

TEST_F(TouchDispatchTest, OverlayLayersDoNotSwallowByThemselves)
{
    touchable(scene, "below", 0, true);
    // The largest 32-bit int as z puts the overlay in front of its siblings; being drawn there
    // must not be enough to take a touch.
    scene->addChild(LayerColor::create(Color4B(0, 0, 0, 190)), 2147483647);
    tap(50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"below", "below ended"}));
}

TEST_F(TouchDispatchTest, DisabledOrMissedMenuLetsTheTouchThrough)
{
    touchable(scene, "below", 0, true);
    int activations = 0;
    auto* item = MenuItemImage::create(image("n.png", 80, 40), image("s.png", 80, 40), [&](Ref*) { ++activations; });
    item->setPosition(50, 50);
    Menu* menu = Menu::create({item});
    scene->addChild(menu, 1);

    tap(50, 50);
    EXPECT_EQ(activations, 1);
    // The node behind is not even asked, as the log would otherwise hold its name.
    EXPECT_TRUE(log.empty()) << "an enabled menu swallows the touch on its item";

    menu->setEnabled(false);
    tap(50, 50);
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"below", "below ended"}));

    log.clear();
    menu->setEnabled(true);
    item->setEnabled(false);
    tap(50, 50);
    // The two entries are the start and the end heard by the node below.
    EXPECT_EQ(log.size(), 2u) << "a disabled item is no target either";

    log.clear();
    item->setEnabled(true);
    // The point is outside the 80 x 40 item but inside the 100 x 100 node behind it, so a menu
    // swallows by item and not by its own area.
    tap(95, 95); // beside the item, still on the full-window menu
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(TouchDispatchTest, NodeRemovedInsideItsOwnHandlerIsNotTouchedAfterwards)
{
    Node* victim = Node::create();
    victim->setContentSize(Size(100, 100));
    scene->addChild(victim, 1);
    Node* other = touchable(scene, "other", 0, false);
    (void)other;
    frames(1); // only the scene holds the victim now
    auto* listener = TouchListener::create();
    // Returning true claims the touch, but by then the node has left the tree, so no end may be
    // delivered to it. The touch must still travel on to the node behind, which hears both phases.
    listener->onTouchBegan = [this, victim](const Touch&, Event*) {
        log.push_back("victim");
        victim->removeFromParent(); // its last reference: freed when the handler returns
        return true;
    };
    listener->onTouchEnded = [this](const Touch&, Event*) { log.push_back("victim ended"); };
    director().getEventDispatcher().addListenerWithSceneGraphPriority(listener, victim);

    tap(50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"victim", "other", "other ended"}));
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(TouchDispatchTest, ListenerRemovedByAnEarlierOneIsSkipped)
{
    touchable(scene, "second", 0, false);
    Node* first = Node::create();
    first->setContentSize(Size(100, 100));
    scene->addChild(first, 1);
    auto* listener = TouchListener::create();
    listener->onTouchBegan = [this](const Touch&, Event*) {
        log.push_back("first");
        // This removes the node whose listener is next in line while the dispatch is still under
        // way. The handler then declines the touch, so the lack of "second" comes from the removal
        // and not from swallowing.
        scene->removeAllChildren();
        return false;
    };
    director().getEventDispatcher().addListenerWithSceneGraphPriority(listener, first);
    frames(1);
    tap(50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
}

TEST_F(TouchDispatchTest, BackKeyReachesKeyboardListenersOfTheRunningScene)
{
    std::vector<int> released;
    Node* layer = Layer::create();
    scene->addChild(layer);
    auto* listener = KeyboardListener::create();
    listener->onKeyReleased = [&](KeyCode code, Event*) { released.push_back(static_cast<int>(code)); };
    director().getEventDispatcher().addListenerWithSceneGraphPriority(listener, layer);

    // A single key press call triggers the release handler, and the result tells whether a
    // listener heard it.
    EXPECT_TRUE(director().dispatchKeyPress(KeyCode::Back));
    // Pins the numeric value of KeyCode::Back to 6.
    EXPECT_EQ(released, (std::vector<int>{6}));

    layer->removeFromParent(); // the listener goes with its node
    EXPECT_FALSE(director().dispatchKeyPress(KeyCode::Back)) << "nobody heard it: the host reports it itself";
    EXPECT_EQ(released.size(), 1u);
}

} // namespace
