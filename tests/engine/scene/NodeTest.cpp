/*
 * Checks the node tree: child order, transforms, cascading colour, lifecycle, visibility and the
 * change count that tells the director to redraw. Most tests hang nodes under the fixture's
 * running scene, because entering, timers and actions depend on it. The lifecycle test uses a node
 * that logs its own events, so that the order between parent and child can be compared as a list.
 */
#include "SceneFixture.h"

#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/actions/IntervalActions.h"
#include "engine/scene/ui/ScrollView.h"

#include <vector>

using namespace engine;

namespace {

// Counts enters, exits and destruction, so lifecycle order is visible.
class Probe : public Node {
public:
    static Probe* create(std::vector<std::string>* log, std::string name)
    {
        auto* probe = new Probe(log, std::move(name));
        return finishCreate(probe, probe->init());
    }
    // This body runs before the base destructor, so a parent logs its "free" ahead of the children
    // that go with it.
    ~Probe() override { m_log->push_back("free " + m_label); }
    void onEnter() override
    {
        // The base call enters the children, so logging after it puts the inner node before the
        // outer one.
        Node::onEnter();
        m_log->push_back("enter " + m_label);
    }
    void onExit() override
    {
        // Logged before the base call passes the exit on to the children, so the order is the
        // reverse of entering: outer first.
        m_log->push_back("exit " + m_label);
        Node::onExit();
    }

private:
    Probe(std::vector<std::string>* log, std::string label)
        : m_log(log)
        , m_label(std::move(label))
    {
    }
    // Not owned. The destructor still writes to it, so the log must outlive every probe.
    std::vector<std::string>* m_log;
    std::string m_label;
};

std::vector<int> tagsInDrawingOrder(const Node* parent)
{
    std::vector<int> tags;
    for (Node* child : parent->getChildren())
        tags.push_back(child->getTag());
    return tags;
}

using NodeTest = SceneFixture;

TEST_F(NodeTest, ChildrenDrawInZOrderWithTiesInOrderOfArrival)
{
    Node* parent = Node::create();
    parent->addChild(Node::create(), 1, 10);
    parent->addChild(Node::create(), 0, 20);
    parent->addChild(Node::create(), 1, 30);
    parent->addChild(Node::create(), -1, 40);
    parent->addChild(Node::create(), 0, 50);
    // By z-order: -1 holds 40, 0 holds 20 and 50, 1 holds 10 and 30, each group in the order of
    // adding.
    EXPECT_EQ(tagsInDrawingOrder(parent), (std::vector<int>{40, 20, 50, 10, 30}));

    // A child whose z-order changes arrives anew among its equals.
    parent->getChildByTag(20)->setLocalZOrder(1);
    // 20 was added before 30 but now stands behind it, since it joined z-order 1 last.
    EXPECT_EQ(tagsInDrawingOrder(parent), (std::vector<int>{40, 50, 10, 30, 20}));
    EXPECT_EQ(parent->getChildByTag(99), nullptr);
}

TEST_F(NodeTest, WorldTransformComposesAnchorScaleRotationAndParents)
{
    Node* parent = Node::create();
    parent->setPosition(100, 200);
    parent->setScale(2);
    scene->addChild(parent);

    Node* child = Node::create();
    child->setContentSize(Size(40, 20));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 10);
    child->setRotation(90); // clockwise: the box stands up
    parent->addChild(child);

    // The parent's scale applies to the child's position: 100 + 2 * 10 and 200 + 2 * 10. The
    // child's own rotation turns about its anchor and does not move this point.
    const Vec2 anchorWorld = child->getWorldPosition();
    EXPECT_FLOAT_EQ(anchorWorld.x, 120);
    EXPECT_FLOAT_EQ(anchorWorld.y, 220);

    // Turned by 90 degrees the 40x20 box is 20x40, and the parent doubles it to 40x80. Centred on
    // (120, 220), its lower left corner is (100, 180).
    const Rect box = child->getWorldBoundingBox();
    EXPECT_NEAR(box.origin.x, 100, 1e-3);
    EXPECT_NEAR(box.origin.y, 180, 1e-3);
    EXPECT_NEAR(box.size.width, 40, 1e-3);
    EXPECT_NEAR(box.size.height, 80, 1e-3);

    // Clockwise: the local right edge (x = 40) points down on screen.
    const Vec2 right = child->convertToWorldSpace(Vec2(40, 10));
    // (40, 10) is 20 units right of the anchor at (20, 10). The turn makes that 20 down and the
    // parent's scale 40, so y is 220 - 40.
    EXPECT_NEAR(right.x, 120, 1e-3);
    EXPECT_NEAR(right.y, 180, 1e-3);
    const Vec2 back = child->convertToNodeSpace(right);
    EXPECT_NEAR(back.x, 40, 1e-3);
    EXPECT_NEAR(back.y, 10, 1e-3);
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyFromParentsThatAskForIt)
{
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    parent->setColor(Color3B(255, 0, 128));
    child->setOpacity(128);
    // Both nodes are at 128, yet the child shows its own value alone until the parent turns
    // cascading on.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedColor(), Color3B::white());

    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    // 128 * 128 / 255 is about 64. The child's white takes on the parent's colour unchanged.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 128));
}

TEST_F(NodeTest, EnterAndExitFollowTheRunningSceneAndRemovalFreesAtOnce)
{
    std::vector<std::string> log;
    Probe* outer = Probe::create(&log, "outer");
    outer->addChild(Probe::create(&log, "inner"));
    EXPECT_TRUE(log.empty()) << "nothing enters outside a running scene";

    scene->addChild(outer);
    EXPECT_EQ(log, (std::vector<std::string>{"enter inner", "enter outer"}));
    EXPECT_TRUE(outer->isRunning());

    log.clear();
    frames(1); // drains the pool: the scene's reference is the only one left
    outer->removeFromParent();
    // The whole subtree exits before anything is freed.
    EXPECT_EQ(log, (std::vector<std::string>{"exit outer", "exit inner", "free outer", "free inner"}));
}

TEST_F(NodeTest, CleanupStopsActionsAndTimersButRemovalWithoutCleanupOnlyPauses)
{
    Node* node = Node::create();
    // Keeps the node alive while it is out of the tree; without this reference, removal could free
    // it and the later calls would use a dead pointer. The release at the end pairs with it.
    node->retain();
    scene->addChild(node);
    int fired = 0;
    node->schedule([&](float) { ++fired; }, 0, "tick");
    node->runAction(MoveBy::create(1, Vec2(60, 0)));
    frames(1);
    EXPECT_EQ(fired, 1);

    node->removeFromParentAndCleanup(false);
    frames(5);
    EXPECT_EQ(fired, 1) << "a node outside the running scene is paused";
    scene->addChild(node);
    frames(1);
    // Just one more call: the five frames spent outside the scene are not made up for.
    EXPECT_EQ(fired, 2) << "and resumes when it comes back";
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

    node->removeFromParent();
    // The removal above did clean up, so coming back restores neither the timer nor the move.
    scene->addChild(node);
    frames(3);
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    node->release();
}

TEST_F(NodeTest, ShownNeedsVisibleAncestorsAndTheScrollViewsWindow)
{
    ScrollView* view = ScrollView::create();
    view->setContentSize(Size(100, 100));
    view->setInnerContainerSize(Size(100, 300));
    view->setPosition(50, 50);
    scene->addChild(view);

    Node* top = Node::create();
    top->setContentSize(Size(100, 50));
    // With 300 units of content in a window of 100, the top position shows 200 to 300. This node
    // covers 250 to 300 and the other one 0 to 50, so only one of them can be in view at a time.
    top->setPosition(0, 250); // the container starts scrolled to its top
    view->addChild(top);
    Node* bottom = Node::create();
    bottom->setContentSize(Size(100, 50));
    bottom->setPosition(0, 0);
    view->addChild(bottom);

    // The scroll view hands added children to its inner container, which is what moves them when
    // it scrolls.
    EXPECT_EQ(top->getParent(), view->getInnerContainer());
    EXPECT_TRUE(top->isShown());
    EXPECT_FALSE(bottom->isShown());
    view->jumpToBottom();
    EXPECT_FALSE(top->isShown());
    EXPECT_TRUE(bottom->isShown());

    view->setVisible(false);
    EXPECT_FALSE(bottom->isShown());
    // isVisible() reports the node's own flag, whatever its ancestors do.
    EXPECT_TRUE(bottom->isVisible());
}

TEST_F(NodeTest, EveryVisibleChangeMovesTheChangeCount)
{
    Node* node = Node::create();
    scene->addChild(node);
    // The entries run in order on one node and build on each other: removeAllChildren needs the
    // child added just before it, and hiding comes last because changes to a hidden node call for
    // no redraw.
    const std::vector<std::function<void()>> changes = {
        [&] { node->setPosition(5, 5); },
        [&] { node->setScale(2); },
        [&] { node->setRotation(10); },
        [&] { node->setOpacity(10); },
        [&] { node->setColor(Color3B(1, 2, 3)); },
        [&] { node->addChild(Node::create()); },
        [&] { node->removeAllChildren(); },
        [&] { node->setVisible(false); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        const uint64_t before = director().getVisualChangeCount();
        changes[i]();
        // Only growth is required, as one call may count more than once.
        EXPECT_GT(director().getVisualChangeCount(), before);
    }
    // Shown again, so that the unchanged count below comes from the equal position and not from
    // the node being hidden. The node has stood at (5, 5) since the first change.
    node->setVisible(true);
    const uint64_t before = director().getVisualChangeCount();
    node->setPosition(5, 5); // no change, no count
    EXPECT_EQ(director().getVisualChangeCount(), before);
}

} // namespace
