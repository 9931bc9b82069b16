#include "level/EnemyStatsLabel.h"
#include "level/GameManager.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/SceneFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

// The enemy list of the shipped harbour level as a compact strip: the nearest few living enemies,
// nearest first, each with its kind's picture, its own health and its distance, in rows that close
// up when one is lost, and all of it within 6 % of a 16:9 screen.

using namespace engine;
using namespace testing_support;

namespace {

bool overlap(const ScreenRect& a, const ScreenRect& b) {
    const glm::vec2 gap = glm::abs(a.centre - b.centre) - (a.halfSize + b.halfSize);
    return gap.x < -0.5f && gap.y < -0.5f;
}

struct Row {
    GameObject* entry;
    ScreenRect rect;
    float metres;
};

// The entries in view, top to bottom, with the distance each one's label gives.
std::vector<Row> rowsInView(World& world) {
    std::vector<Row> rows;
    for (const auto& entry : GameManager::instance->list) {
        if (!entry || !entry->activeInHierarchy()) continue;
        const auto rect = world.system<UiSystem>().rectOf(*entry);
        const auto* label = entry->getComponentInChildren<Text>();
        if (!rect || !label) continue;
        rows.push_back({entry.get(), *rect, std::stof(label->text)});
        EXPECT_TRUE(label->text.ends_with(" m")) << label->text;
    }
    std::sort(rows.begin(), rows.end(),
              [](const Row& a, const Row& b) { return a.rect.centre.y < b.rect.centre.y; });
    return rows;
}

TEST(EnemyStatsListTest, TheNearestLivingEnemiesShowInACompactStripThatClosesUpOverALostOne) {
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
    const auto& list = GameManager::instance->list;
    const size_t living = std::count_if(list.begin(), list.end(), [](const Ref<GameObject>& entry) {
        const auto* label = entry ? entry->getComponent<EnemyStatsLabel>() : nullptr;
        return label && label->enemy && label->enemy->activeInHierarchy();
    });
    ASSERT_GE(living, 3u);
    constexpr size_t shown = 4;
    std::vector<Row> rows = rowsInView(world);
    ASSERT_EQ(rows.size(), std::min(living, shown)) << "as many as there are, up to " << shown;
    float area = 0.f;
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].entry->name());
        area += 4.f * rows[i].rect.halfSize.x * rows[i].rect.halfSize.y;
        if (i > 0) {
            EXPECT_GE(rows[i].metres, rows[i - 1].metres) << "nearest first";
            EXPECT_FALSE(overlap(rows[i].rect, rows[i - 1].rect)) << "rows lie on each other";
            EXPECT_LT(rows[i].rect.centre.y - rows[i - 1].rect.centre.y, rows[i].rect.halfSize.y * 2.5f)
                << "no gap between rows";
        }
        const auto* icon = rows[i].entry->findChild("Icon")->getComponent<Image>();
        EXPECT_TRUE(icon->sprite.starts_with("kind-")) << icon->sprite;
    }
    EXPECT_LE(area, 0.06f * 1920.f * 1080.f) << "the strip takes at most 6 % of the screen";

    // The nearest is hurt: its own bar shows it. Then it dies: its row goes, the others move up and
    // the next nearest enemy, if one was out of view, joins at the bottom.
    GameObject* nearest = rows.front().entry;
    const auto enemy = [&](const std::string& name) {
        for (GameObject* found : world.findAllWithTag("Enemy"))
            if (found->name() == name) return found;
        throw std::runtime_error("no enemy " + name);
    };
    enemy(nearest->name())->sendMessage("ChangeHealth", Arg(-10.f));
    EXPECT_LT(nearest->child(0).child(0).getComponent<Image>()->fillAmount, 1.f);
    const ScreenRect topWas = rows.front().rect;
    GameObject* secondWas = rows[1].entry;
    enemy(nearest->name())->sendMessage("ChangeHealth", Arg(-100000.f));
    runFrames(world, 2, 1.f / 30.f);
    EXPECT_FALSE(nearest->activeSelf());
    rows = rowsInView(world);
    ASSERT_EQ(rows.size(), std::min(living - 1, shown));
    EXPECT_EQ(rows.front().entry, secondWas);
    EXPECT_NEAR(rows.front().rect.centre.y, topWas.centre.y, 0.5f) << "the list closes up";
    for (const Row& row : rows)
        EXPECT_NE(row.entry, nearest);
    for (const std::string& line : log.errors())
        ADD_FAILURE() << line;
}

} // namespace
