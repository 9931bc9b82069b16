#include "level/GameManager.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>
#include <stdexcept>

// The enemy stats entries of the shipped harbour level: one readable entry per enemy, side by side
// rather than on top of each other, each naming its enemy and showing that enemy's health.

using namespace engine;
using namespace testing_support;

namespace {

bool overlap(const ScreenRect& a, const ScreenRect& b) {
    const glm::vec2 gap = glm::abs(a.centre - b.centre) - (a.halfSize + b.halfSize);
    return gap.x < -0.5f && gap.y < -0.5f;
}

TEST(EnemyStatsListTest, EachEnemyHasItsOwnLabelledBarAndALostOneLeavesNoHole) {
    LogCapture log;
    TempDir dir;
    SettingsStore store(dir.path());
    World world(&store);
    Font::useFile(sourceDir() / "assets" / "fonts" / "DejaVuSans.ttf");
    world.system<UiSystem>().setScreenSize({1920.f, 1080.f});
    store.setInt("CurrLevel", 1);
    world.scenes().setDataRoot(sourceDir());
    world.scenes().loadNow(1);
    runFrames(world, 3, 1.f / 30.f);
    UiSystem& ui = world.system<UiSystem>();
    const auto& list = GameManager::instance->list;
    ASSERT_GE(list.size(), 3u);
    std::vector<ScreenRect> bars;
    for (size_t i = 0; i < list.size(); ++i) {
        GameObject& entry = *list[i];
        SCOPED_TRACE(entry.name());
        EXPECT_EQ(entry.getComponentInChildren<Text>()->text, "Enemy " + std::to_string(i + 1));
        const auto bar = ui.rectOf(entry.child(0));
        ASSERT_TRUE(bar);
        for (const ScreenRect& other : bars)
            EXPECT_FALSE(overlap(*bar, other)) << "entries lie on each other";
        bars.push_back(*bar);
    }
    // The enemy named "0" is hurt: its own entry shows it; "1" dies: its entry goes and the ones
    // after it move up, so the list has no gap.
    const auto enemy = [&](const std::string& name) {
        for (GameObject* found : world.findAllWithTag("Enemy"))
            if (found->name() == name) return found;
        throw std::runtime_error("no enemy " + name);
    };
    enemy("0")->sendMessage("ChangeHealth", Arg(-10.f));
    const ScreenRect secondWas = bars[1];
    enemy("1")->sendMessage("ChangeHealth", Arg(-100000.f));
    runFrames(world, 2, 1.f / 30.f);
    EXPECT_LT(list[0]->child(0).child(0).getComponent<Image>()->fillAmount, 1.f);
    EXPECT_FALSE(list[1]->activeSelf());
    const auto third = ui.rectOf(list[2]->child(0));
    ASSERT_TRUE(third);
    EXPECT_NEAR(third->centre.x, secondWas.centre.x, 0.5f);
    EXPECT_NEAR(third->centre.y, secondWas.centre.y, 0.5f);
    EXPECT_EQ(list[2]->getComponentInChildren<Text>()->text, "Enemy 3") << "it keeps its own name";
    for (const std::string& line : log.errors())
        ADD_FAILURE() << line;
}

} // namespace
