#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Types a UTF-8 text out in 16-bit text units, the units a typist effect counts in: a character of
// the basic plane is one unit, one beyond it (an emoji, say) two. Only whole characters are ever
// handed out, so a label never shows half of one; a character of two units appears once both are
// typed. Bytes that are not valid UTF-8 count as one character of one unit each.
class TypedText {
public:
    explicit TypedText(std::string_view text);

    // Types one more unit; returns the characters it completed (empty while half a pair is typed).
    std::string typeUnit();
    bool done() const { return typedUnits_ >= unitCount_; }
    size_t unitCount() const { return unitCount_; }
    size_t typedUnits() const { return typedUnits_; }

    // The number of 16-bit units of a UTF-8 text.
    static size_t unitsOf(std::string_view text);

private:
    struct Character {
        size_t begin;
        size_t bytes;
        int units;
    };
    static std::vector<Character> split(std::string_view text);

    std::string text_;
    std::vector<Character> characters_;
    size_t unitCount_ = 0;
    size_t typedUnits_ = 0;
    size_t nextCharacter_ = 0;
    int unitsIntoCharacter_ = 0;
};

} // namespace engine
