// World values cached on a transform follow every move above it, and its
// version tells a reader whether anything moved since the last look.
#include "platform/scene/Transform.h"

#include "platform/scene/GameObject.h"
#include "platform/testing/TestWorld.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

struct Chain {
    explicit Chain(TestWorld& world)
        : root(world.Create("root")->transform()),
          middle(world.Create("middle", root)->transform()),
          leaf(world.Create("leaf", middle)->transform()) {
        root->SetLocalPosition({1, 2, 3});
        middle->SetLocalRotation(math::Euler(10, 20, 30));
        middle->SetLocalScale({2, 2, 2});
        leaf->SetLocalPosition({0, 0, 1});
        leaf->SetLocalRotation(math::Euler(0, 45, 0));
    }
    Transform* root;
    Transform* middle;
    Transform* leaf;
};

TEST(TransformCache, WorldValuesFollowMovesOfAnyAncestor) {
    TestWorld world;
    Chain a(world);
    // Read everything once, so the caches are filled, then move the root.
    (void)a.leaf->rotation();
    (void)a.leaf->worldToLocalMatrix();
    (void)a.leaf->position();
    a.root->SetLocalRotation(math::Euler(0, 90, 0));
    a.root->SetLocalPosition({-4, 0, 2});

    // A second chain built straight into the final pose, never read before.
    Chain b(world);
    b.root->SetLocalRotation(math::Euler(0, 90, 0));
    b.root->SetLocalPosition({-4, 0, 2});

    EXPECT_EQ(a.leaf->position(), b.leaf->position());
    EXPECT_EQ(a.leaf->rotation(), b.leaf->rotation());
    EXPECT_EQ(a.leaf->worldToLocalMatrix(), b.leaf->worldToLocalMatrix());
    EXPECT_EQ(a.leaf->localToWorldMatrix(), b.leaf->localToWorldMatrix());
}

TEST(TransformVersion, ChangesExactlyWhenTheWorldPoseMayHaveChanged) {
    TestWorld world;
    Chain c(world);
    uint64_t seen = c.leaf->version();
    EXPECT_EQ(c.leaf->version(), seen) << "nothing moved";
    (void)c.leaf->rotation();
    EXPECT_EQ(c.leaf->version(), seen) << "reads are not moves";
    // Setting the pose a transform already has moves nothing, above or here.
    c.root->SetPosition(c.root->position());
    c.middle->SetLocalRotation(c.middle->localRotation());
    c.middle->Rotate({0, 0, 0});
    c.middle->SetLocalScale(c.middle->localScale());
    c.leaf->SetLocalPosition(c.leaf->localPosition());
    EXPECT_EQ(c.leaf->version(), seen) << "poses set to what they were";

    const auto moved = [&](const char* what) {
        const uint64_t now = c.leaf->version();
        EXPECT_NE(now, seen) << what;
        seen = now;
    };
    c.leaf->SetLocalPosition({0, 1, 1});
    moved("own move");
    c.root->SetLocalPosition({5, 5, 5});
    moved("root move");
    // Two moves above with no read between, the leaf left dirty by the first.
    c.middle->SetLocalScale({3, 3, 3});
    c.root->SetLocalPosition({6, 5, 5});
    moved("two moves above");
    c.leaf->SetParent(c.root);
    moved("new parent");
    c.middle->SetLocalPosition({9, 9, 9});
    EXPECT_EQ(c.leaf->version(), seen) << "a former parent's move";
}

// Counts what it is told, and can read the transform as a reader would.
class CountingWatcher : public TransformWatcher {
public:
    void TransformMoved(Transform& moved) override {
        ++told;
        last = &moved;
    }
    int told = 0;
    Transform* last = nullptr;
};

TEST(TransformWatcher, IsToldOfMovesThatFindItsTransformCleanAndNoOthers) {
    TestWorld world;
    Chain c(world);
    (void)c.leaf->version();
    CountingWatcher leaf, other;
    c.leaf->Watch(&leaf);
    c.leaf->Watch(&other);

    c.root->SetLocalPosition({7, 0, 0});
    c.root->SetLocalPosition({8, 0, 0});
    EXPECT_EQ(leaf.told, 1) << "moved twice above, not read between";
    EXPECT_EQ(leaf.last, c.leaf);
    EXPECT_EQ(other.told, 1) << "every watcher is told";
    (void)c.leaf->position();
    c.middle->SetLocalRotation(math::Euler(0, 10, 0));
    EXPECT_EQ(leaf.told, 2) << "read, then moved again";
    (void)c.leaf->version();
    c.leaf->SetParent(c.root);
    EXPECT_GE(leaf.told, 3) << "new parent";

    c.leaf->Unwatch(&other);
    const int before = leaf.told;
    (void)c.leaf->version();
    c.leaf->SetLocalPosition({0, 0, 3});
    EXPECT_EQ(leaf.told, before + 1);
    EXPECT_EQ(other.told, before) << "no longer told once unwatched";
    c.leaf->Unwatch(&leaf);
}

}  // namespace
}  // namespace rv
