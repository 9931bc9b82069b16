// Trigger pairs nobody can hear are not tested: these check that every pair someone can hear still
// gets its events at the same steps, and that a pair starts being heard as soon as a listener, a
// matching tag or a trace appears.
#include "PhysicsFixture.h"
#include "platform/core/Trace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>

using namespace engine;
using namespace physics_testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Acts only on colliders tagged "Player", and says so.
class PlayerGate : public Behaviour {
public:
    std::vector<std::string> events;
    void onTriggerEntered(Collider& other) override { note("enter:", other); }
    void onTriggerLeft(Collider& other) override { note("leave:", other); }
    static void reflect(ClassBuilder<PlayerGate>& c) { c.triggersOnlyFromTag("Player"); }

private:
    void note(const char* what, const Collider& other) {
        if (other.gameObject().compareTag("Player")) events.push_back(what + other.gameObject().name());
    }
};

// Everything a trace records, as "kind object other".
class TriggerLines : public TraceSink {
public:
    void record(const TraceEvent& e) override {
        if (e.kind == "triggerEnter" || e.kind == "triggerLeave")
            lines.push_back(std::string(e.kind) + " " + e.object->name() + " " + e.other->name());
    }
    std::vector<std::string> lines;
};

// A 2 m trigger cube that only hears the hero, and a body five metres to its left.
std::string gateAndMover(const std::string& tag, const std::string& moverComponents) {
    return R"({"objects": [
      {"name": "Gate", "components": [{"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true},
                                      {"type": "PlayerGate"}]},
      {"name": "Mover", "tag": ")" +
           tag + R"(", "position": [-5, 0, 0], "components": [{"type": "SphereCollider"},
                                      {"type": "RigidBody", "useGravity": false})" +
           moverComponents + "]}]}";
}

struct HearingCase {
    const char* name;
    const char* tag;
    const char* moverComponents;
    std::vector<std::string> gateHears;
    std::vector<std::string> moverHears;
};

void PrintTo(const HearingCase& c, std::ostream* out) {
    *out << c.name;
}

class TriggerHearingTest : public PhysicsTest, public ::testing::WithParamInterface<HearingCase> {
protected:
    // The mover crosses the gate at 0.1 m a step, by its transform.
    void cross() {
        for (int i = 1; i <= 100; ++i) {
            object("Mover").transform().setPosition({-5.f + 0.1f * static_cast<float>(i), 0.f, 0.f});
            steps(1);
        }
    }
};

TEST_P(TriggerHearingTest, EachSideHearsWhatItsHooksCanActOn) {
    load(gateAndMover(GetParam().tag, GetParam().moverComponents));
    cross();
    EXPECT_THAT(component<PlayerGate>("Gate").events, ::testing::ContainerEq(GetParam().gateHears));
    if (PhysicsProbe* probe = object("Mover").getComponent<PhysicsProbe>()) {
        EXPECT_THAT(probe->events, ::testing::ContainerEq(GetParam().moverHears));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerHearingTest,
    ::testing::Values(
        HearingCase{"TheHeroIsHeardByTheGate", "Player", "", {"enter:Mover", "leave:Mover"}, {}},
        HearingCase{"AnEnemyWithoutHooksIsHeardByNobody", "Enemy", "", {}, {}},
        // The gate's class does not take the enemy, but the enemy's own hooks take the gate.
        HearingCase{"AnEnemyWithHooksHearsTheGate",
                    "Enemy",
                    R"(, {"type": "PhysicsProbe"})",
                    {},
                    {"enter:Gate", "leave:Gate"}},
        HearingCase{"TheHeroWithHooksAndTheGateHearEachOther",
                    "Player",
                    R"(, {"type": "PhysicsProbe"})",
                    {"enter:Mover", "leave:Mover"},
                    {"enter:Gate", "leave:Gate"}}),
    [](const ::testing::TestParamInfo<HearingCase>& info) { return std::string(info.param.name); });

class TriggerHearingChangeTest : public PhysicsTest {
protected:
    // The mover, unheard, comes to rest in the middle of the gate.
    void restInside(const std::string& tag) {
        load(gateAndMover(tag, ""));
        object("Mover").transform().setPosition({0.f, 0.f, 0.f});
        steps(5);
    }
    void leave() {
        object("Mover").transform().setPosition({5.f, 0.f, 0.f});
        steps(2);
    }
};

TEST_F(TriggerHearingChangeTest, ARetaggedColliderInsideIsHeardFromTheNextStep) {
    restInside("Enemy");
    EXPECT_THAT(component<PlayerGate>("Gate").events, IsEmpty());
    object("Mover").setTag("Player");
    steps(1);
    EXPECT_THAT(component<PlayerGate>("Gate").events, ElementsAre("enter:Mover"));
    leave();
    EXPECT_THAT(component<PlayerGate>("Gate").events, ElementsAre("enter:Mover", "leave:Mover"));
}

TEST_F(TriggerHearingChangeTest, AListenerAddedInsideHearsAnEnterBeforeItsLeave) {
    restInside("Enemy");
    auto& probe = object("Mover").addComponent<PhysicsProbe>();
    steps(1);
    EXPECT_THAT(probe.events, ElementsAre("enter:Gate"));
    leave();
    EXPECT_THAT(probe.events, ElementsAre("enter:Gate", "leave:Gate"));
}

TEST_F(TriggerHearingChangeTest, ATraceSeesThePairsNobodyHears) {
    TriggerLines lines;
    {
        TraceScope tracing(&lines);
        load(gateAndMover("Enemy", ""));
        for (int i = 1; i <= 100; ++i) {
            object("Mover").transform().setPosition({-5.f + 0.1f * static_cast<float>(i), 0.f, 0.f});
            steps(1);
        }
    }
    // Both sides hear the enter, then both the leave; which side first follows the objects' ids.
    ASSERT_EQ(lines.lines.size(), 4u);
    const std::vector<std::string> enters(lines.lines.begin(), lines.lines.begin() + 2);
    const std::vector<std::string> leaves(lines.lines.begin() + 2, lines.lines.end());
    EXPECT_THAT(enters,
                ::testing::UnorderedElementsAre("triggerEnter Gate Mover", "triggerEnter Mover Gate"));
    EXPECT_THAT(leaves,
                ::testing::UnorderedElementsAre("triggerLeave Gate Mover", "triggerLeave Mover Gate"));
}

TEST_F(TriggerHearingChangeTest, ATraceStartedWhileInsideSeesTheOverlap) {
    restInside("Enemy");
    TriggerLines lines;
    TraceScope tracing(&lines);
    steps(1);
    EXPECT_THAT(lines.lines,
                ::testing::UnorderedElementsAre("triggerEnter Gate Mover", "triggerEnter Mover Gate"));
}

} // namespace

ENGINE_REGISTER(PlayerGate)
