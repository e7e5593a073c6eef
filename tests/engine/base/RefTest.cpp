/*
 * Checks reference counting through objects that count themselves. Each test shares one local
 * counter with its objects, raised on construction and lowered on destruction, so its value shows
 * exactly when the pool, a release or a slot assignment frees something.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"

#include <gtest/gtest.h>

namespace {

// The counter is borrowed and must outlive the object.
struct Tracked : engine::Ref {
    explicit Tracked(int* alive_)
        : alive(alive_)
    {
        ++*alive;
    }
    ~Tracked() override { --*alive; }
    int* alive;
};

// An object whose destructor autoreleases another one: draining must free both.
struct Chained : engine::Ref {
    explicit Chained(int* alive_)
        : alive(alive_)
    {
        ++*alive;
    }
    ~Chained() override
    {
        --*alive;
        (new Tracked(alive))->autorelease();
    }
    int* alive;
};

TEST(RefTest, AutoreleasedObjectLivesUntilDrainUnlessRetained)
{
    int alive = 0;
    auto* kept = new Tracked(&alive);
    kept->autorelease();
    // Now two references: the one from creation, which the pool gives up on drain, and this one.
    kept->retain();
    (new Tracked(&alive))->autorelease();
    EXPECT_EQ(alive, 2);

    engine::AutoreleasePool::current().drain();
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(kept->referenceCount(), 1u);
    kept->release();
    EXPECT_EQ(alive, 0);
}

TEST(RefTest, DrainFreesObjectsAutoreleasedWhileDraining)
{
    int alive = 0;
    (new Chained(&alive))->autorelease();
    // Chained takes the count to 0 and its destructor adds a Tracked, back to 1; the same drain
    // must free that too.
    engine::AutoreleasePool::current().drain();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(engine::AutoreleasePool::current().size(), 0u);
}

TEST(RefTest, AssignRetainedSwapsReferences)
{
    int alive = 0;
    auto* first = new Tracked(&alive);
    auto* second = new Tracked(&alive);
    Tracked* slot = nullptr;
    engine::assignRetained(slot, first);
    engine::assignRetained(slot, first); // the same object again keeps one reference
    EXPECT_EQ(first->referenceCount(), 2u);
    engine::assignRetained(slot, second);
    EXPECT_EQ(first->referenceCount(), 1u);
    first->release();
    // The slot still holds second, so only first is gone.
    second->release();
    EXPECT_EQ(alive, 1);
    engine::assignRetained(slot, static_cast<Tracked*>(nullptr));
    EXPECT_EQ(alive, 0);
}

} // namespace
