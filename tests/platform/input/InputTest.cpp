/*
 * Plays button, key, pointer and axis changes into one world's input state and checks what the
 * static Input reads return inside and between frames. Changes enter through InputState. On each
 * world tick the probe component turns the current reads into one line of text, which the tests
 * compare with the line they expect. Tests that need a change in mid-frame hand it to the probe,
 * which applies it after taking its own reading. The remaining tests read Input directly, to check
 * unknown names, several worlds at once and the parsing of key names.
 */
#include "platform/input/Input.h"

#include "platform/input/InputState.h"
#include "support/Recorder.h"
#include "support/SceneFixture.h"

#include <array>
#include <cmath>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <utility>

using namespace engine;
using namespace testing_support;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// "H" held, "D" down this frame, "U" up this frame, "-" for each that is not.
std::string sample(bool held, bool down, bool up) {
    // The first operand is made a std::string so that + joins text; two bare literals cannot be
    // added.
    return std::string(held ? "H" : "-") + (down ? "D" : "-") + (up ? "U" : "-");
}

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sample is taken before duringUpdate runs, so a change made there cannot appear in
        // the same frame's line.
        probe.onUpdateAction = [this](Recorder&) {
            seen.push_back(sample(Input::getButton("Weapon 1"), Input::getButtonDown("Weapon 1"),
                                  Input::getButtonUp("Weapon 1")) +
                           " " +
                           sample(Input::getKey(Key::Q), Input::getKeyDown(Key::Q), Input::getKeyUp(Key::Q)) +
                           " " + sample(Input::getPointer(), Input::getPointerDown(), Input::getPointerUp()));
            // The exchange empties the member before the call, so the action runs in one frame
            // only.
            if (duringUpdate) std::exchange(duringUpdate, nullptr)();
        };
    }

    World world;
    // Both references are initialised from world, so world has to stay declared above them.
    InputState& input = world.system<InputState>();
    Recorder& probe = world.createObject("probe").addComponent<Recorder>();
    std::vector<std::string> seen;      // what each frame's onUpdate read
    std::function<void()> duringUpdate; // run once inside the next onUpdate
};

TEST_F(InputTest, EdgesHoldForExactlyTheFrameAfterTheChange) {
    struct Step {
        std::function<void(InputState&)> before; // between frames, as a device source would
        const char* seen;                        // Weapon 1, Q, pointer
    };
    // The steps build on each other: what one presses stays held until a later one releases it, so
    // their order matters.
    const Step steps[] = {
        {[](InputState&) {}, "--- --- ---"},
        {[](InputState& s) { s.pressButton("Weapon 1"); }, "HD- --- ---"},
        {[](InputState&) {}, "H-- --- ---"},
        {[](InputState& s) { s.pressButton("Weapon 1"); }, "H-- --- ---"}, // already held: no new edge
        {[](InputState& s) {
             s.releaseButton("Weapon 1");
             s.pressKey(Key::Q);
         },
         "--U HD- ---"},
        {[](InputState& s) {
             s.releaseKey(Key::Q);
             s.pressPointer();
         },
         "--- --U HD-"},
        {[](InputState&) {}, "--- --- H--"},
        // A tap shorter than a frame still shows both edges.
        {[](InputState& s) {
             // Q goes down and up before the tick, so the frame sees it not held but with both
             // edges, \"-DU\".
             s.releasePointer();
             s.pressKey(Key::Q);
             s.releaseKey(Key::Q);
         },
         "--- -DU --U"},
        {[](InputState&) {}, "--- --- ---"},
    };
    int frame = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << "frame " << frame++);
        step.before(input);
        seen.clear();
        world.tick(1.f / 30.f);
        // Matching a single element also proves that the probe updated exactly once in the tick.
        EXPECT_THAT(seen, ElementsAre(step.seen));
    }
}

TEST_F(InputTest, AChangeDuringAFrameShowsInTheNextOne) {
    world.tick(1.f / 30.f);
    // The held state changes at once, while the down edge waits for the next frame, so no
    // component sees an edge that others in this frame missed.
    duringUpdate = [this] {
        input.pressKey(Key::Q);
        EXPECT_TRUE(Input::getKey(Key::Q));
        EXPECT_FALSE(Input::getKeyDown(Key::Q));
    };
    runFrames(world, 3);
    // The first entry belongs to the tick before the action was set. The next was sampled just
    // before the press, so \"HD-\" comes one frame later.
    EXPECT_THAT(std::vector(seen.begin() + 1, seen.end()),
                ElementsAre("--- --- ---", "--- HD- ---", "--- H-- ---"));
}

TEST_F(InputTest, BetweenFramesTheReadsAreThoseOfTheNextFrame) {
    input.pressButton("Weapon 3");
    EXPECT_TRUE(Input::getButtonDown("Weapon 3"));
    world.tick(1.f / 30.f);
    EXPECT_FALSE(Input::getButtonDown("Weapon 3"));
    EXPECT_TRUE(Input::getButton("Weapon 3"));
}

TEST_F(InputTest, ARowOfButtonsReadsAsOneBitEachForThoseThatWentDownThisFrame) {
    // Bit i stands for row[i]: \"Weapon 2\" is bit 0 and \"Weapon 9\" bit 3, giving 0b1001.
    // \"Weapon 10\" is no known button and leaves bit 2 clear.
    constexpr std::array<InputName, 4> row{"Weapon 2", "Fire", "Weapon 10", "Weapon 9"};
    EXPECT_EQ(Input::getButtonsDown(row), 0u);
    input.pressButton("Weapon 9");
    input.pressButton("Weapon 2");
    EXPECT_EQ(Input::getButtonsDown(row), 0b1001u);
    world.tick(1.f / 30.f);
    input.pressButton("Fire");
    EXPECT_EQ(Input::getButtonsDown(row), 0b0010u) << "held from the frame before is not down";
}

TEST_F(InputTest, AxesKeepTheirValueUntilSetAgain) {
    input.setAxis("Horizontal", -0.5f);
    input.setAxis("Mouse ScrollWheel", 2.f);
    runFrames(world, 3);
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), -0.5f);
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse ScrollWheel"), 2.f);
    EXPECT_FLOAT_EQ(Input::getAxis("Vertical"), 0.f);
    // Not-a-number reads back as zero; it neither spreads to the reader nor leaves the earlier
    // -0.5 in place.
    input.setAxis("Horizontal", std::nanf(""));
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 0.f);

    input.setAxis("Mouse X", 4.f);
    input.pressButton("Weapon 9");
    input.pressPointer();
    input.releaseAll();
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse X"), 0.f);
    EXPECT_FALSE(Input::getButton("Weapon 9"));
    EXPECT_FALSE(Input::getPointer());
}

TEST_F(InputTest, UnknownNamesReadNothingAndWarnOncePerName) {
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(Input::getAxis("Horizonal"), 0.f);
        EXPECT_FALSE(Input::getButton("Weapon 10"));
        EXPECT_FALSE(Input::getButtonDown("Weapon 10"));
    }
    // A name unknown both as button and as axis warns once for each kind, and reading it after the
    // press adds no further line.
    input.pressButton("Jump");
    input.setAxis("Jump", 1.f);
    EXPECT_FALSE(Input::getButton("Jump"));
    for (int i = 1; i <= 9; ++i)
        EXPECT_FALSE(Input::getButton("Weapon " + std::to_string(i)));
    // These loops over valid names must add no warning, which the exact list below confirms.
    for (std::string_view axis : InputState::axisNames)
        EXPECT_FLOAT_EQ(Input::getAxis(axis), 0.f);
    EXPECT_THAT(log.warnings(),
                ElementsAre("Input: no axis named \"Horizonal\"", "Input: no button named \"Weapon 10\"",
                            "Input: no button named \"Jump\"", "Input: no axis named \"Jump\""));
}

TEST_F(InputTest, EachWorldHasItsOwnState) {
    input.pressKey(Key::Tab);
    input.setPointerPosition({12.f, 34.f});
    EXPECT_TRUE(Input::getKey(Key::Tab));
    {
        // The static reads follow the newest world, and return to the first one, with its state
        // intact, when this scope ends.
        World other;
        EXPECT_FALSE(Input::getKey(Key::Tab));
        EXPECT_EQ(Input::pointerPosition(), glm::vec2(0.f));
        EXPECT_TRUE(Input::cursorVisible());
    }
    EXPECT_TRUE(Input::getKey(Key::Tab));
    EXPECT_EQ(Input::pointerPosition(), glm::vec2(12.f, 34.f));
}

TEST(KeyNames, ConfigurationNames) {
    EXPECT_EQ(keyFromName("Tab"), Key::Tab);
    EXPECT_EQ(keyFromName("tab"), Key::Tab);
    // Letter case is ignored, but nothing is trimmed, and a letter without a Key, such as W, gives
    // no value.
    EXPECT_EQ(keyFromName("Q"), Key::Q);
    EXPECT_EQ(keyFromName("q"), Key::Q);
    EXPECT_EQ(keyFromName(""), std::nullopt);
    EXPECT_EQ(keyFromName("W"), std::nullopt);
    EXPECT_EQ(keyFromName("Tab "), std::nullopt);
    EXPECT_EQ(keyName(Key::Tab), "Tab");
    EXPECT_EQ(keyName(Key::Q), "Q");
}

} // namespace
