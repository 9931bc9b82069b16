#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The interface's typeface: the file's bytes for the front end to draw with, and the metrics the
// layout measures and wraps text with, so that what is laid out is what is drawn. Sizes are
// pixel heights (ascender to descender), in whatever unit the caller gives; text is UTF-8.
// Without a readable font file the metrics fall back to an average glyph width.
class Font {
public:
    // The font of the process: the file given to useFile(), else the system's DejaVu Sans.
    static const Font& shared();
    // Loads the font of the process from `file` (the game's assets); false, keeping the old one,
    // when the file cannot be read or is not a font.
    static bool useFile(const std::filesystem::path& file);

    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool loaded() const { return !bytes_.empty(); }
    const std::vector<unsigned char>& bytes() const { return bytes_; }

    // The character drawn for `codepoint`: itself when the font has it, else U+FFFD (else '?'),
    // so that what is measured is what is drawn.
    char32_t shownAs(char32_t codepoint) const;
    float advance(char32_t codepoint, float size) const;
    float width(std::string_view text, float size) const;
    // The lines of `text` that fit `width`: broken at its line breaks, then between words; a word
    // wider than the box is broken between letters.
    std::vector<std::string> wrap(std::string_view text, float width, float size) const;

    // The codepoints of UTF-8 text; malformed bytes read as U+FFFD.
    static std::u32string decode(std::string_view text);

private:
    bool load(const std::filesystem::path& file);
    struct Info;
    std::vector<unsigned char> bytes_;
    std::unique_ptr<Info> info_;
};

} // namespace engine
