#include "platform/ui/Font.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>

// What the interface measures a character as is what the window draws for it: the font's own
// letter when it has one, else one replacement sign, so a line with a letter the font lacks still
// fits the width it was wrapped to.

using namespace engine;
using namespace testing_support;

namespace {

TEST(FontCoverageTest, LettersTheFontHasAreThemselvesOthersOneReplacementOfTheSameWidth) {
    ASSERT_TRUE(Font::useFile(sourceDir() / "assets" / "fonts" / "DejaVuSans.ttf"));
    const Font& font = Font::shared();
    for (const char32_t letter : {U'e', U'\u00e9', U'\u0142', U'\u015f', U'\u0131', U'\u00df', U'\u2014',
                                  U'\u2019', U'\u20ac', U'\u2026', U'\u0416'})
        EXPECT_EQ(font.shownAs(letter), letter) << static_cast<unsigned>(letter);
    const char32_t missing = font.shownAs(U'\U000F0000'); // private use: in no font
    EXPECT_TRUE(missing == U'\uFFFD' || missing == U'?');
    EXPECT_EQ(font.shownAs(U'\uE000'), missing);
    EXPECT_FLOAT_EQ(font.advance(U'\U000F0000', 20.f), font.advance(missing, 20.f));
    EXPECT_GT(font.advance(missing, 20.f), 0.f);
    EXPECT_FLOAT_EQ(font.width("a\xF3\xB0\x80\x80z", 20.f),
                    font.advance(U'a', 20.f) + font.advance(missing, 20.f) + font.advance(U'z', 20.f));
}

} // namespace
