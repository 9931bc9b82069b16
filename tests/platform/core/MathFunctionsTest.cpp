// The program's math functions give the browser build's bits: arguments where glibc's sinf, tanf... are a
// last bit away from the results the wasm build computes (the values below are the wasm build's). Without
// them a recording's world hash parts between the two builds from the first frame on.
#include <cmath>
#include <cstdio>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>

namespace {

// Every bit shows: "0x1.279a74p-1".
std::string bits(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%a", static_cast<double>(value));
    return text;
}

using Unary = float (*)(float);

struct UnaryCase {
    const char* name;
    Unary function;
    float argument;
    float browserResult;
};

// The first row is the camera's half field of view (30 degrees): the builds first parted in its projection.
const UnaryCase unaryCases[] = {
    {"tanf", tanf, 0x1.0c1524p-1f, 0x1.279a74p-1f},     {"tanf", tanf, 0x1.1795b8p-2f, 0x1.1ebeeep-2f},
    {"sinf", sinf, 0x1.50d8f8p+1f, 0x1.f3de2cp-2f},     {"cosf", cosf, -0x1.e00b8cp+2f, 0x1.62470cp-2f},
    {"asinf", asinf, -0x1.658e14p-1f, -0x1.8bd256p-1f}, {"acosf", acosf, 0x1.2ae5c8p-2f, 0x1.464ba4p+0f},
};

TEST(MathFunctionsTest, TheFunctionsAndWhatSharedLibrariesCallGiveTheBrowserBuildsBits) {
    for (const UnaryCase& c : unaryCases) {
        SCOPED_TRACE(std::string(c.name) + " of " + bits(c.argument));
        volatile float argument = c.argument; // not folded by the compiler
        EXPECT_EQ(bits(c.function(argument)), bits(c.browserResult));
        // Bullet and Detour are shared libraries: their calls bind to the first definition in the program.
        const auto bound = reinterpret_cast<Unary>(dlsym(RTLD_DEFAULT, c.name));
        ASSERT_NE(bound, nullptr);
        EXPECT_EQ(bits(bound(argument)), bits(c.browserResult));
    }
}

TEST(MathFunctionsTest, TwoArgumentAndPairedFunctionsGiveTheBrowserBuildsBits) {
    volatile float y = 0x1.893f4p+0f, x = 0x1.05437cp+3f, angle = 0x1.a1047p-3f;
    EXPECT_EQ(bits(atan2f(y, x)), bits(0x1.7cdf36p-3f));
    // A rotation from Euler angles takes the sine and cosine in one call.
    float sine = 0, cosine = 0;
    sincosf(angle, &sine, &cosine);
    EXPECT_EQ(bits(sine), bits(0x1.9e243ep-3f));
    EXPECT_EQ(bits(sine), bits(sinf(angle)));
    EXPECT_EQ(bits(cosine), bits(cosf(angle)));
}

} // namespace
