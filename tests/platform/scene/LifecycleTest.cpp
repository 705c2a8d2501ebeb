/*
 * Drives scenes frame by frame and checks when components receive their hooks, when objects really
 * go away and what lookups return in between. Recorder and Freed append to one shared event list,
 * and the tests compare positions and counts in it after stepping a TestWorld. Creating,
 * activating and disabling act at once, whereas Start, destruction and a scene change requested
 * through the Scene wait for a step. The later tests cover transform arithmetic, references to
 * destroyed transforms and lookups through component base classes.
 */
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/testing/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rv {
namespace {

// Kept outside the components so that entries survive the objects that wrote them, including those
// written from a destructor.
std::vector<std::string> g_events;

// Records every hook it receives as "<name>.<Hook>".
class Recorder : public Component {
public:
    explicit Recorder(std::string name) : name_(std::move(name)) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Paused" : "Resumed"); }

private:
    // Recorder "A" receiving Awake adds "A.Awake", the form the tests search for.
    void Note(const char* hook) { g_events.push_back(name_ + "." + hook); }
    std::string name_;
};

// Has no ticks of its own, so it must never join a tick list.
class Quiet : public Component {
public:
    // A counter rather than a flag, so that a second Start would show.
    void Start() override { ++starts; }
    int starts = 0;
};

// Finds its partner on creation, the way game components do.
class Finder : public Component {
public:
    void Awake() override { found = FindObjectOfType<Recorder>(); }
    Ref<Recorder> found;
};

// Gives the first occurrence, or the list's size when there is none. An absent event therefore
// ranks after every recorded one: it fails as the left side of EXPECT_LT, but as the right side it
// passes whenever the left event exists. Where the right event might not happen, check its count
// as well.
size_t IndexOf(const std::string& e) {
    for (size_t i = 0; i < g_events.size(); ++i) {
        if (g_events[i] == e) {
            return i;
        }
    }
    return g_events.size();
}

int CountOf(const std::string& e) {
    int n = 0;
    for (const auto& x : g_events) {
        n += x == e;
    }
    return n;
}

// Each test gets a fresh fixture and so its own world, but the event list is global and has to be
// emptied here.
class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { g_events.clear(); }
    TestWorld world;
};

TEST_F(Lifecycle, SceneCreatesEveryObjectBeforeAnyStartAndStartsBeforeFirstTick) {
    world.Build([](Scene& s) {
        s.CreateObject("a")->AddComponent<Recorder>("A");
        s.CreateObject("b")->AddComponent<Recorder>("B");
        s.CreateObject("f")->AddComponent<Finder>();
    });
    // Every Awake before any OnEnable, and nothing started yet.
    EXPECT_LT(IndexOf("B.Awake"), IndexOf("A.OnEnable"));
    // An index equal to the size means the event has not happened.
    EXPECT_EQ(IndexOf("A.Start"), g_events.size());
    EXPECT_TRUE(world.scene().FindObjectOfType<Finder>()->found);

    world.Step();
    EXPECT_LT(IndexOf("A.OnEnable"), IndexOf("A.Start"));
    EXPECT_LT(IndexOf("B.Start"), IndexOf("A.FixedUpdate"));
    EXPECT_LT(IndexOf("A.Start"), IndexOf("A.Update"));
    EXPECT_EQ(CountOf("A.Start"), 1);
    world.Step(3);
    EXPECT_EQ(CountOf("A.Start"), 1);
    // One Update per step: 1 from the first step and 3 from the second call.
    EXPECT_EQ(CountOf("A.Update"), 4);
}

TEST_F(Lifecycle, InactiveObjectWaitsForActivationToAwake) {
    GameObject* go = world.Create("late");
    // Deactivated before the component is added, otherwise Awake would run during AddComponent.
    go->SetActive(false);
    go->AddComponent<Recorder>("L");
    world.Step();
    EXPECT_TRUE(g_events.empty());
    go->SetActive(true);
    // Both hooks ran inside SetActive, before any further step. Start is still owed and comes with
    // the next one.
    EXPECT_EQ(g_events, (std::vector<std::string>{"L.Awake", "L.OnEnable"}));
    world.Step();
    EXPECT_EQ(CountOf("L.Start"), 1);
}

TEST_F(Lifecycle, DisablingAParentDisablesChildrenAndStopsTheirTicks) {
    GameObject* parent = world.Create("parent");
    GameObject* child = world.Create("child", parent->transform());
    child->AddComponent<Recorder>("C");
    world.Step();
    parent->SetActive(false);
    // The child's own flag stays set while its parent is off, which is why reactivating the parent
    // alone brings it back.
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(g_events.back(), "C.OnDisable");
    const int updates = CountOf("C.Update");
    world.Step(2);
    EXPECT_EQ(CountOf("C.Update"), updates);
    parent->SetActive(true);
    EXPECT_EQ(g_events.back(), "C.OnEnable");
    world.Step();
    EXPECT_EQ(CountOf("C.Update"), updates + 1);
    // Enabling again repeats OnEnable but not Start.
    EXPECT_EQ(CountOf("C.Start"), 1);
}

TEST_F(Lifecycle, ApplicationPauseReachesActiveEnabledComponentsOnly) {
    world.Create("on")->AddComponent<Recorder>("On");
    GameObject* off = world.Create("off");
    off->AddComponent<Recorder>("Off");
    off->SetActive(false);
    // Switches off the component alone and leaves its object active, unlike the case above, where
    // the whole object is inactive.
    world.Create("disabled")->AddComponent<Recorder>("Disabled")->SetEnabled(false);
    world.Step();
    world.scene().SendApplicationPause(true);
    world.scene().SendApplicationPause(false);
    EXPECT_EQ(CountOf("On.Paused"), 1);
    EXPECT_LT(IndexOf("On.Paused"), IndexOf("On.Resumed"));
    // Counts are not negative, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(CountOf("Off.Paused") + CountOf("Disabled.Paused") + CountOf("Disabled.Resumed"), 0);
}

TEST_F(Lifecycle, ComponentDisabledBeforeStartStartsWhenEnabled) {
    GameObject* go = world.Create("x");
    auto* r = go->AddComponent<Recorder>("X");
    // Disabled before the first step, so Start is still pending. It is held back through two steps
    // and then runs ahead of the first Update once the component is enabled.
    r->SetEnabled(false);
    world.Step(2);
    EXPECT_EQ(CountOf("X.Start"), 0);
    r->SetEnabled(true);
    world.Step();
    EXPECT_EQ(CountOf("X.Start"), 1);
    EXPECT_LT(IndexOf("X.Start"), IndexOf("X.Update"));
}

TEST_F(Lifecycle, ComponentsWithoutTicksStillStart) {
    auto* q = world.Create("q")->AddComponent<Quiet>();
    world.Step(2);
    EXPECT_EQ(q->starts, 1);
}

TEST_F(Lifecycle, DestructionWaitsForTheEndOfTheFrameAndEmptiesReferences) {
    GameObject* go = world.Create("doomed");
    GameObject* child = world.Create("child", go->transform());
    child->AddComponent<Recorder>("D");
    // Raw pointers would dangle after the destroying step. A Ref turns false instead, also for a
    // component on a child that was destroyed only through its parent.
    Ref<GameObject> ref = go;
    Ref<Recorder> childRef = child->GetComponent<Recorder>();
    world.Step();

    world.scene().Destroy(go);
    EXPECT_TRUE(ref);  // still there for the rest of the frame
    EXPECT_EQ(CountOf("D.OnDestroy"), 0);
    world.Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_LT(IndexOf("D.OnDisable"), IndexOf("D.OnDestroy"));
    EXPECT_EQ(world.scene().ObjectCount(), 0u);
}

// Notes its own end, so the order objects are freed in shows.
class Freed : public Component {
public:
    explicit Freed(std::string name) : name_(std::move(name)) {}
    // Marks the actual freeing, which is separate from the OnDestroy hook. The name is still valid
    // here because members are destroyed after the destructor's body.
    ~Freed() override { g_events.push_back("~" + name_); }

private:
    std::string name_;
};

TEST_F(Lifecycle, ABigSubtreeIsFreedChildrenBeforeParents) {
    // Three levels, many siblings: the objects' addresses come in no order
    // the tree has.
    GameObject* root = world.Create("root");
    root->AddComponent<Freed>("root");
    // Holds names rather than pointers, because the objects are gone by the time the pairs are
    // checked. There are 12 middle objects and 48 leaves, so 60 pairs, with the root on top.
    std::vector<std::pair<std::string, std::string>> parentOf;
    for (int i = 0; i < 12; ++i) {
        const std::string mid = "m" + std::to_string(i);
        GameObject* m = world.Create(mid, root->transform());
        m->AddComponent<Freed>(mid);
        parentOf.emplace_back(mid, "root");
        for (int j = 0; j < 4; ++j) {
            const std::string leaf = mid + "." + std::to_string(j);
            world.Create(leaf, m->transform())->AddComponent<Freed>(leaf);
            parentOf.emplace_back(leaf, mid);
        }
    }
    world.Step();
    world.scene().Destroy(root);
    world.Step();
    EXPECT_EQ(world.scene().ObjectCount(), 0u);
    EXPECT_EQ(CountOf("~root"), 1);
    for (const auto& [child, parent] : parentOf) {
        // The count is checked along with the order because IndexOf alone would accept a parent
        // that was never freed. Middle objects are covered here as children of the root, whose own
        // count is checked above.
        EXPECT_EQ(CountOf("~" + child), 1) << child;
        EXPECT_LT(IndexOf("~" + child), IndexOf("~" + parent)) << child;
    }
}

TEST_F(Lifecycle, DelayedDestroyUsesScaledTime) {
    Ref<GameObject> go = world.Create("later");
    world.scene().Destroy(go, 0.5f);
    // 0.4 seconds is short of the 0.5 delay; the next 0.2 brings the total to 0.6 and past it.
    world.StepSeconds(0.4f);
    EXPECT_TRUE(go);
    world.StepSeconds(0.2f);
    EXPECT_FALSE(go);
}

TEST_F(Lifecycle, LookupsByTypeTagChildrenAndParents) {
    GameObject* root = world.Create("root");
    GameObject* a = world.Create("a", root->transform());
    GameObject* a1 = world.Create("a1", a->transform());
    GameObject* b = world.Create("b", root->transform());
    a1->AddComponent<Recorder>("deep");
    b->AddComponent<Recorder>("shallow");
    b->SetTag("Target");
    GameObject* hidden = world.Create("hidden");
    hidden->AddComponent<Quiet>();
    hidden->SetTag("Target");
    hidden->SetActive(false);

    // Depth first: a's subtree before b.
    EXPECT_EQ(root->GetComponentInChildren<Recorder>()->gameObject(), a1);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>().size(), 2u);
    // The upward search begins with the object itself, so a1 finds its own component.
    EXPECT_EQ(a1->GetComponentInParent<Recorder>()->gameObject(), a1);
    // Both b and hidden carry the tag, but the inactive one is left out. The type lookup below
    // skips it as well, while GetComponent on the object still reaches its component.
    EXPECT_EQ(world.scene().FindGameObjectsWithTag("Target").size(), 1u);
    EXPECT_EQ(world.scene().FindObjectOfType<Quiet>(), nullptr);
    EXPECT_NE(hidden->GetComponent<Quiet>(), nullptr);
    EXPECT_EQ(root->transform()->Find("b"), b->transform());
}

// Looks the scene up while it is being taken down, the way a component
// tidying after itself does; the answer must not outlive what it names.
class LooksUpOnDisable : public Component {
public:
    void OnDisable() override { seen = static_cast<int>(FindObjectsOfType<Quiet>().size()); }
    int seen = 0;
};

TEST_F(Lifecycle, TypeLookupsFollowEveryChangeOfTheScene) {
    Scene& scene = world.scene();
    GameObject* holder = world.Create("holder");
    GameObject* first = world.Create("first", holder->transform());
    first->AddComponent<Quiet>();
    // Adds one name per component found, so an object with two Quiet components appears twice.
    auto names = [&] {
        std::string out;
        for (const Quiet* q : scene.FindObjectsOfType<Quiet>()) {
            out += q->gameObject()->name() + " ";
        }
        return out;
    };
    EXPECT_EQ(names(), "first ");
    GameObject* second = world.Create("second");
    second->AddComponent<Quiet>();
    second->AddComponent<Quiet>();
    EXPECT_EQ(names(), "first second second ");

    // Each step changes the answer, asked again right after it.
    holder->SetActive(false);
    EXPECT_EQ(names(), "second second ");
    // Leaving the inactive holder makes first active in the hierarchy again. It is listed ahead of
    // second even though it became a root later.
    first->transform()->SetParent(nullptr);
    EXPECT_EQ(names(), "first second second ");
    // The reverse move: second is now under the inactive holder, so both of its components drop
    // out without being touched themselves.
    second->transform()->SetParent(holder->transform());
    EXPECT_EQ(names(), "first ");
    EXPECT_EQ(scene.FindObjectOfType<Quiet>()->gameObject(), first);
    holder->SetActive(true);
    // Removes one of the two Quiet components. The object stays, so its name appears once instead
    // of twice.
    scene.Destroy(second->GetComponent<Quiet>());
    world.Step();
    EXPECT_EQ(names(), "first second ");

    second->transform()->SetParent(nullptr);
    // Its OnDisable asks for Quiet components while second is being destroyed. An answer worked
    // out at that moment must not be handed out again after the step, when second is gone.
    second->AddComponent<LooksUpOnDisable>();
    scene.Destroy(second);
    world.Step();
    EXPECT_EQ(names(), "first ");
    scene.Destroy(first);
    world.Step();
    EXPECT_EQ(scene.FindObjectOfType<Quiet>(), nullptr);
}

// Kept answers strike off what goes rather than searching again; many
// destroys between lookups, and new objects where old ones were freed, must
// still give the scene as it is, in its order.
TEST_F(Lifecycle, TypeLookupsStayRightThroughManyDestroysAndNewObjects) {
    Scene& scene = world.scene();
    std::vector<GameObject*> alive;
    for (int i = 0; i < 400; ++i) {
        alive.push_back(world.Create("q" + std::to_string(i)));
        alive.back()->AddComponent<Quiet>();
    }
    // Compares identity and order, not just the number found. The size test comes first and also
    // keeps alive[i] in range.
    auto matches = [&] {
        const std::vector<Quiet*> found = scene.FindObjectsOfType<Quiet>();
        if (found.size() != alive.size()) {
            return false;
        }
        for (size_t i = 0; i < found.size(); ++i) {
            if (found[i]->gameObject() != alive[i]) {
                return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(matches());
    // 300 destroys with one lookup between batches, past what is logged.
    for (int batch = 0; batch < 3; ++batch) {
        for (int i = 0; i < 100; ++i) {
            scene.Destroy(alive[static_cast<size_t>(i)]);
        }
        // Destroy only schedules, so the pointers remain valid through the loop above. They are
        // dropped before the step that frees their objects.
        alive.erase(alive.begin(), alive.begin() + 100);
        world.Step();
        EXPECT_TRUE(matches()) << "after batch " << batch;
    }
    // Freed memory comes back as new objects with the same component.
    scene.Destroy(alive.front()->GetComponent<Quiet>());
    // The object itself lives on, but alive mirrors the objects that have a Quiet, so it has to
    // leave the list. That makes 99, and the 50 new ones below bring it to 149.
    alive.erase(alive.begin());
    world.Step();
    EXPECT_TRUE(matches());
    for (int i = 0; i < 50; ++i) {
        alive.push_back(world.Create("n" + std::to_string(i)));
        alive.back()->AddComponent<Quiet>();
    }
    EXPECT_TRUE(matches());
}

TEST_F(Lifecycle, TemplateInstancesAwakeAfterTheirWholeHierarchyExists) {
    Template tpl("pair", [](Scene& s) {
        GameObject* root = s.CreateObject("root");
        // Finder is added before the Recorder it looks for exists. An Awake run straight from
        // AddComponent would find nothing.
        root->AddComponent<Finder>();
        s.CreateObject("child", root->transform())->AddComponent<Recorder>("T");
        return root;
    });
    GameObject* copy = tpl.Instantiate(world.scene(), {1, 2, 3}, math::Identity());
    ASSERT_NE(copy, nullptr);
    // Checked on the first copy, since by the second one the scene already holds a Recorder that
    // could be found instead.
    EXPECT_TRUE(copy->GetComponent<Finder>()->found);  // the child existed at Awake
    EXPECT_EQ(copy->transform()->position(), Vec3(1, 2, 3));
    GameObject* second = tpl.Instantiate(world.scene(), {}, math::Identity());
    EXPECT_NE(second, copy);
    // One Awake per instance, with none from building the template itself.
    EXPECT_EQ(CountOf("T.Awake"), 2);
}

TEST_F(Lifecycle, SceneLoadHappensAtEndOfFrameAndKeepsPersistentObjects) {
    world.SetBuildList({
        {"first", [](Scene& s) { s.CreateObject("first-obj")->AddComponent<Recorder>("F"); }},
        {"second", [](Scene& s) { s.CreateObject("second-obj")->AddComponent<Recorder>("S"); }},
    });
    ASSERT_TRUE(world.LoadScene(0));
    GameObject* keeper = world.Create("keeper");
    keeper->AddComponent<Recorder>("K");
    // Without this mark the keeper would go with the first scene when the second replaces it.
    world.scene().DontDestroyOnLoad(keeper);
    world.Step();

    world.scene().LoadScene(1);
    // The request changes nothing yet: the old index and the old objects last until the step
    // below.
    EXPECT_EQ(world.scene().ActiveBuildIndex(), 0);
    EXPECT_NE(world.scene().Find("first-obj"), nullptr);
    world.Step();
    EXPECT_EQ(world.scene().ActiveBuildIndex(), 1);
    EXPECT_EQ(world.scene().Find("first-obj"), nullptr);
    EXPECT_NE(world.scene().Find("second-obj"), nullptr);
    EXPECT_NE(world.scene().Find("keeper"), nullptr);
    EXPECT_EQ(CountOf("F.OnDestroy"), 1);
    EXPECT_EQ(CountOf("K.OnDestroy"), 0);
    EXPECT_EQ(world.scene().SceneCountInBuildSettings(), 2);
    EXPECT_EQ(world.scene().ActiveSceneName(), "second");

    world.scene().LoadScene(7);  // not in the build: refused, nothing happens
    world.Step();
    EXPECT_EQ(world.scene().ActiveBuildIndex(), 1);
}

TEST(Transform, WorldAndLocalPosesFollowTheParent) {
    TestWorld world;
    GameObject* parent = world.Create("p");
    GameObject* child = world.Create("c", parent->transform());
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetRotation(math::Euler(0, 90, 0));
    child->transform()->SetLocalPosition({0, 0, 1});
    // Turning 90 degrees about Y takes forward (Z) to right (X).
    EXPECT_NEAR(child->transform()->position().x, 11, 1e-5);
    EXPECT_NEAR(child->transform()->position().z, 0, 1e-5);
    EXPECT_NEAR(child->transform()->forward().x, 1, 1e-5);

    child->transform()->SetParent(nullptr);  // keeps its world pose
    EXPECT_NEAR(child->transform()->position().x, 11, 1e-5);
    // With no parent, local and world positions coincide, so the local x goes from 0 to 11.
    EXPECT_NEAR(child->transform()->localPosition().x, 11, 1e-5);

    Transform* t = child->transform();
    t->SetPosition({0, 0, 0});
    t->LookAt({0, -1, 1});  // looking down: a positive pitch
    EXPECT_NEAR(t->eulerAngles().x, 45, 1e-3);
    t->SetPosition({1, 0, 0});
    // The same turn that takes Z to X takes X to negative Z, so (1, 0, 0) ends at (0, 0, -1).
    t->RotateAround({0, 0, 0}, math::kUp, 90);
    EXPECT_NEAR(t->position().z, -1, 1e-5);
    // A round trip from local to world and back returns the point, here with the position and
    // rotation left by the steps above.
    EXPECT_NEAR(t->InverseTransformPoint(t->TransformPoint({1, 2, 3})).y, 2, 1e-4);
}

TEST(Transform, EulerAnglesRoundTrip) {
    const Vec3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 5, 90}, {80, 190, 10}};
    for (const Vec3& e : cases) {
        const Vec3 back = math::EulerAngles(math::Euler(e));
        // Compares rotations instead of the angle triples, because different triples can describe
        // the same rotation and back need not repeat the numbers of e.
        const Quat a = math::Euler(e), b = math::Euler(back);
        EXPECT_LT(math::Angle(a, b), 0.01f) << e.x << "," << e.y << "," << e.z;
    }
}

}  // namespace
}  // namespace rv

namespace rv {
namespace {

TEST(TransformRef, ReadsNullOnceItsObjectIsDestroyed) {
    TestWorld world;
    GameObject* go = world.Create("t");
    TransformRef ref = go->transform();
    EXPECT_EQ(ref.Get(), go->transform());
    world.scene().Destroy(go);
    world.Step();
    // Only the reference is used after the step, as go no longer points to a live object.
    EXPECT_FALSE(ref);
}

class Shape : public Component {};
class Round : public Shape {};
class Square : public Shape {};
// Two levels below Shape, so finding it by Shape takes more than a look at the direct base.
class Tile final : public Square {};

// The type test runs once per class of component met: an answer for one
// class must never stand for another, and a class first met after the
// lookup was asked must still be tested.
TEST_F(Lifecycle, TypeLookupsTellEachClassOfComponentApart) {
    Scene& scene = world.scene();
    // T appears in no parameter and cannot be deduced, so callers have to spell out operator()
    // with the type.
    auto names = [&]<typename T>() {
        std::string out;
        for (const T* c : scene.FindObjectsOfType<T>()) {
            out += c->gameObject()->name() + " ";
        }
        return out;
    };
    world.Create("quiet")->AddComponent<Quiet>();
    // Asked while Quiet is the only class in the scene. The empty answer must not stick once
    // Round, Square and Tile turn up.
    EXPECT_EQ(names.operator()<Shape>(), "");
    world.Create("round")->AddComponent<Round>();
    GameObject* square = world.Create("square");
    square->AddComponent<Square>();
    // One object with two unrelated component classes: it is listed for Square and for Quiet, each
    // through its own component.
    square->AddComponent<Quiet>();
    world.Create("tile")->AddComponent<Tile>();
    EXPECT_EQ(names.operator()<Shape>(), "round square tile ");
    EXPECT_EQ(names.operator()<Square>(), "square tile ");
    EXPECT_EQ(names.operator()<Tile>(), "tile ");
    EXPECT_EQ(names.operator()<Round>(), "round ");
    EXPECT_EQ(names.operator()<Quiet>(), "quiet square ");
    // A new object of a class already met: it joins the Shape answer, while the Square answer
    // stays as it was.
    world.Create("round2")->AddComponent<Round>();
    EXPECT_EQ(names.operator()<Shape>(), "round square tile round2 ");
    EXPECT_EQ(names.operator()<Square>(), "square tile ");
}

}  // namespace
}  // namespace rv
