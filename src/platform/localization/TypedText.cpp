/*
 * Splits a UTF-8 text into whole characters once, at construction, and then hands them out as
 * their 16-bit units are counted off. Each Character records a byte offset and length in text_ and
 * a cost of one or two units. typeUnit advances one unit per call and returns a character's bytes
 * when its last unit is reached.
 */
#include "platform/localization/TypedText.h"

namespace engine {

namespace {

// Continuation bytes have the form 10xxxxxx, so the top two bits decide.
bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at `at`, or 0 when it is not one.
size_t sequenceLength(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = 0;
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII characters.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    else
        return 0;
    if (at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i)
        if (!isContinuation(static_cast<unsigned char>(text[at + i]))) return 0;
    // Overlong forms, surrogates and code points past U+10FFFF are not characters.
    const auto second = static_cast<unsigned char>(text[at + 1]);
    if (lead == 0xE0 && second < 0xA0) return 0;
    if (lead == 0xED && second >= 0xA0) return 0;
    if (lead == 0xF0 && second < 0x90) return 0;
    if (lead == 0xF4 && second >= 0x90) return 0;
    return length;
}

} // namespace

TypedText::TypedText(std::string_view text) : text_(text), characters_(split(text)) {
    for (const Character& c : characters_)
        unitCount_ += static_cast<size_t>(c.units);
}

std::vector<TypedText::Character> TypedText::split(std::string_view text) {
    std::vector<Character> characters;
    for (size_t at = 0; at < text.size();) {
        const size_t length = sequenceLength(text, at);
        if (length == 0) {
            // Steps over a single byte, so decoding picks up again at the next one and a stray
            // byte can't swallow the valid text after it.
            characters.push_back({at, 1, 1});
            ++at;
            continue;
        }
        characters.push_back({at, length, length == 4 ? 2 : 1});
        at += length;
    }
    return characters;
}

size_t TypedText::unitsOf(std::string_view text) {
    return TypedText(text).unitCount();
}

std::string TypedText::typeUnit() {
    if (done()) return {};
    ++typedUnits_;
    const Character& c = characters_[nextCharacter_];
    // For a four-byte emoji the first call makes the count 1, below 2, and returns nothing; the
    // second makes it 2 and returns all four bytes.
    if (++unitsIntoCharacter_ < c.units) return {};
    unitsIntoCharacter_ = 0;
    ++nextCharacter_;
    return text_.substr(c.begin, c.bytes);
}

} // namespace engine
