#include "app/Scenario.h"
#include "platform/scene/JsonFile.h"
#include "support/BinaryRun.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

// The soak's random scenario (scripts/soak-steps.py) is one a run can read, however long the run: a
// run past 54,000 s once asked for more steps than a data file's array may hold and exited 3.

using namespace testing_support;

namespace {

TEST(SoakStepsTest, TheScenarioOfAnyLengthIsReadableAndHasInputToItsEnd) {
    const struct {
        double seconds;
        size_t fewestSteps; // input stays dense on short runs
    } cases[] = {{600, 1'000}, {1'000'000, 80'000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        TempDir dir;
        const Outcome run =
            runBinary(dir, {std::to_string(c.seconds), "11", (dir.path() / "last.json").string()}, {},
                      sourceDir() / "scripts" / "soak-steps.py");
        ASSERT_EQ(run.code, 0) << run.err;
        const auto file = dir.write("steps.json", run.out);
        const nlohmann::json steps = engine::readJsonFile(file);
        EXPECT_NO_THROW(app::Scenario::parse(steps, file.string()));
        EXPECT_GE(steps.size(), c.fewestSteps);
        EXPECT_LE(steps.size(), engine::JsonLimits::maxArrayLength);
        // The last input comes near the end, before the closing dump.
        ASSERT_GE(steps.size(), 2u);
        EXPECT_GT(steps[steps.size() - 2]["time"].get<double>(), 0.99 * c.seconds);
        EXPECT_TRUE(steps.back().contains("dump"));
    }
}

} // namespace
