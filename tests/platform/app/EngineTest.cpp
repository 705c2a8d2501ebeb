/*
 * Checks that the engine builds its services in a fixed order, hands them to the frame loop in
 * that order, and takes everything down again safely. Services are identified by their dynamic
 * type. For teardown, small recorder types write into a shared log as they run and as they are
 * destroyed, so the test can compare the whole sequence.
 */
#include "platform/app/Engine.h"

#include "platform/audio/AudioService.h"
#include "platform/navigation/NavMeshService.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/publisher/PublisherSdk.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Component.h"
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace rv {
namespace {

// Returns the first match; a null pointer fails each cast and ends as "other".
std::string KindOf(EngineService* s) {
    if (dynamic_cast<UiSystem*>(s))
        return "interface";
    if (dynamic_cast<NavMeshService*>(s))
        return "navigation";
    if (dynamic_cast<PhysicsWorld*>(s))
        return "physics";
    if (dynamic_cast<PublisherSdk*>(s))
        return "publisher";
    if (dynamic_cast<RenderSystem*>(s))
        return "render";
    if (dynamic_cast<AudioService*>(s))
        return "audio";
    return "other";
}

std::vector<std::string> Kinds(const std::vector<EngineService*>& services) {
    std::vector<std::string> kinds;
    for (EngineService* s : services) {
        kinds.push_back(KindOf(s));
    }
    return kinds;
}

// Notes, as it goes, how many services the loop still runs and whether the
// physics world is still there.
struct Teardown {
    std::vector<std::string> order;
    // Must be set before the first Note, which reads it without a check.
    FrameLoop* loop = nullptr;
    void Note(const std::string& who) {
        // An entry looks like "second:6+physics": who, how many services the loop holds, and
        // whether a physics world is current.
        order.push_back(who + ":" + std::to_string(loop->services().size()) +
                        (PhysicsWorld::Current() ? "+physics" : ""));
    }
};

class RecorderService : public EngineService {
public:
    RecorderService(std::string name, Teardown& log) : name_(std::move(name)), log_(log) {}
    ~RecorderService() override { log_.Note(name_); }
    void Render(float) override { log_.order.push_back("frame:" + name_); }

private:
    std::string name_;
    // A reference used in the destructor, so the log has to outlive the engine that owns this
    // service.
    Teardown& log_;
};

class RecorderComponent : public Component {
public:
    // Set after creation, since AddComponent is called without arguments here.
    Teardown* log = nullptr;
    void OnDestroy() override { log->Note("object"); }
};

TEST(Engine, AssemblesTheServicesInFramePhaseOrder) {
    EngineDef def;
    // A path that does not exist: Open must still succeed, and the publisher takes its place in
    // the order.
    def.publisherSettings = "/nonexistent/publisher.json";
    Engine engine(def);
    std::string error;
    ASSERT_TRUE(engine.Open(error)) << error;
    const std::vector<std::string> expected = {"interface", "navigation", "physics",
                                               "publisher", "render",     "audio"};
    EXPECT_EQ(Kinds(engine.services()), expected);
    EXPECT_EQ(Kinds(engine.loop().services()), expected);
    EXPECT_EQ(PhysicsWorld::Current(), engine.physics());
}

TEST(Engine, ServicesLeftOutKeepTheOthersInOrder) {
    EngineDef def = EngineDef::Bare();
    // Physics is switched on before the interface, yet the interface comes first below: the order
    // is the engine's, not the caller's.
    def.physics = true;
    def.interface = true;
    Engine engine(def);
    std::string error;
    ASSERT_TRUE(engine.Open(error)) << error;
    EXPECT_EQ(Kinds(engine.loop().services()), (std::vector<std::string>{"interface", "physics"}));
    EXPECT_EQ(engine.navigation(), nullptr);
    EXPECT_EQ(engine.audio(), nullptr);
}

TEST(Engine, TearsDownTheSceneFirstThenTheServicesInReverse) {
    Teardown log;
    {
        Engine engine;  // interface, navigation, physics, render, audio
        // Taken before Open, so the loop has to be the same object for the engine's whole life.
        log.loop = &engine.loop();
        std::string error;
        ASSERT_TRUE(engine.Open(error)) << error;
        engine.Adopt(std::make_unique<RecorderService>("first", log));
        engine.Adopt(std::make_unique<RecorderService>("second", log));
        engine.scene().CreateObject("Probe")->AddComponent<RecorderComponent>()->log = &log;
        // One frame shows that adopted services run in the order of adoption; teardown then goes
        // the other way.
        engine.loop().RunFrame(1.0f / 60.0f);
    }
    // Five services of the engine's own plus two adopted make 7. Each recorder has already left
    // the loop when its destructor notes the count, hence 6 and then 5.
    const std::vector<std::string> expected = {
        "frame:first",      "frame:second",
        "object:7+physics",  // every service still runs while the scene goes
        "second:6+physics",  // the last adopted goes first...
        "first:5+physics",   // ...and the engine's own outlive them
    };
    EXPECT_EQ(log.order, expected);
    // Checked after the scope ends, when the engine has gone and its world must no longer be
    // current.
    EXPECT_EQ(PhysicsWorld::Current(), nullptr);
}

}  // namespace
}  // namespace rv
