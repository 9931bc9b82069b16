/*
 * Measures and wraps interface text with the metrics of a font file, or with fixed average widths
 * when none is loaded. One Font serves the whole process, created on first use or replaced by
 * useFile(). Text is decoded from UTF-8 to codepoints, each codepoint is measured by advance(),
 * and wrap() encodes the resulting lines back to UTF-8. Building without stb_truetype makes every
 * load fail, which leaves the average widths.
 */
#include "platform/ui/Font.h"

#include <fstream>
#include <iterator>
#ifdef FORMSHIFT_HAS_STB
#include <stb_truetype.h>
#endif

namespace engine {

namespace {

constexpr const char* systemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// DejaVu Sans's average advance per pixel of height, for when no font file can be read.
constexpr float averageAdvance = 0.52f;

std::unique_ptr<Font>& sharedFont() {
    static std::unique_ptr<Font> font;
    return font;
}

// The lead byte carries the top bits and each further byte six more: U+00E9 becomes 0xC0 | 3 =
// 0xC3, then 0x80 | 0x29 = 0xA9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string encode(std::u32string_view text) {
    std::string out;
    for (char32_t c : text)
        appendUtf8(out, c);
    return out;
}

} // namespace

struct Font::Info {
#ifdef FORMSHIFT_HAS_STB
    stbtt_fontinfo font{};
    float unitsPerPixelHeight = 1.f;
#endif
};

// Constructor and destructor are defined here because unique_ptr<Info> needs the complete Info
// type to delete it.
Font::Font() = default;
Font::~Font() = default;

const Font& Font::shared() {
    std::unique_ptr<Font>& font = sharedFont();
    if (!font) {
        font = std::make_unique<Font>();
        // The result is ignored on purpose of the fallback: a failed load still leaves a usable
        // font with average widths, and it is not tried again.
        font->load(systemFont);
    }
    return *font;
}

// The new font is loaded aside, so a failure leaves the current one alone. Success destroys the
// old font, so references obtained earlier from shared() must not be kept across this call.
bool Font::useFile(const std::filesystem::path& file) {
    auto font = std::make_unique<Font>();
    if (!font->load(file)) return false;
    sharedFont() = std::move(font);
    return true;
}

bool Font::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file that cannot be opened ends up here too, as it yields no bytes.
    if (bytes.empty()) return false;
#ifdef FORMSHIFT_HAS_STB
    auto info = std::make_unique<Info>();
    if (stbtt_InitFont(&info->font, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0)) == 0)
        return false;
    bytes_ = std::move(bytes);
    // The font keeps a pointer into the bytes; moving a vector keeps its buffer.
    info->font.data = bytes_.data();
    // The scale for a height of one pixel, so advance() only has to multiply by the size.
    info->unitsPerPixelHeight = stbtt_ScaleForPixelHeight(&info->font, 1.f);
    info_ = std::move(info);
    return true;
#else
    return false;
#endif
}

char32_t Font::shownAs(char32_t codepoint) const {
#ifdef FORMSHIFT_HAS_STB
    // Glyph index 0 means the font lacks the character. Control characters below 0x20 are returned
    // unchanged.
    if (info_ && codepoint >= 0x20 && stbtt_FindGlyphIndex(&info_->font, static_cast<int>(codepoint)) == 0)
        return stbtt_FindGlyphIndex(&info_->font, 0xFFFD) != 0 ? U'\uFFFD' : U'?';
#endif
    return codepoint;
}

float Font::advance(char32_t codepoint, float size) const {
#ifdef FORMSHIFT_HAS_STB
    if (info_) {
        int advanceWidth = 0, leftBearing = 0;
        stbtt_GetCodepointHMetrics(&info_->font, static_cast<int>(shownAs(codepoint)), &advanceWidth,
                                   &leftBearing);
        return static_cast<float>(advanceWidth) * info_->unitsPerPixelHeight * size;
    }
#endif
    // At size 20 a space is 6.4 wide and any other character 10.4.
    return codepoint == U' ' ? size * 0.32f : size * averageAdvance;
}

float Font::width(std::string_view text, float size) const {
    float total = 0.f;
    for (char32_t c : decode(text))
        total += advance(c, size);
    return total;
}

std::u32string Font::decode(std::string_view text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The number of continuation bytes the lead byte announces: 0xE2 >> 4 is 0xE, so two
        // follow. A stray continuation byte gives -1.
        const int extra = lead < 0x80           ? 0
                          : (lead >> 5) == 0x6  ? 1
                          : (lead >> 4) == 0xE  ? 2
                          : (lead >> 3) == 0x1E ? 3
                                                : -1;
        // Also catches a sequence cut off by the end of the text, which keeps the reads of text[i
        // + k] below in range: a two-byte lead at the last index has i + 1 equal to the size.
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        // The shifted mask keeps the lead's payload: 0x1F, 0x0F or 0x07 for one, two or three
        // further bytes. E2 82 AC gives 2, then 0x82, then 0x20AC.
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        bool good = true;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) good = false;
            c = (c << 6) | (next & 0x3F);
        }
        if (!good) {
            out += U'\uFFFD';
            // Skips only the lead byte, so a valid character right after it is still read.
            ++i;
            continue;
        }
        out += c;
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

std::vector<std::string> Font::wrap(std::string_view text, float width, float size) const {
    std::vector<std::string> lines;
    const std::u32string all = decode(text);
    std::u32string_view rest = all;
    while (true) {
        const size_t cut = rest.find(U'\n');
        // Without a further line break, cut is npos and the paragraph is all that remains. Empty
        // text, or text ending in a line break, therefore yields an empty last line.
        std::u32string_view paragraph = rest.substr(0, cut);
        // Greedy: as many words as fit, at least one letter per line so that the loop ends.
        while (true) {
            while (!paragraph.empty() && paragraph.front() == U' ')
                paragraph.remove_prefix(1);
            float used = 0.f;
            size_t fits = 0, lastSpace = std::u32string_view::npos;
            for (; fits < paragraph.size(); ++fits) {
                const float next = used + advance(paragraph[fits], size);
                // The first letter is taken even if it is wider than the box; otherwise nothing
                // would be consumed.
                if (next > width && fits > 0) break;
                if (paragraph[fits] == U' ') lastSpace = fits;
                used = next;
            }
            if (fits == paragraph.size()) {
                lines.push_back(encode(paragraph));
                break;
            }
            // With letters one unit wide and a width of 5, "aa bbb" stops at fits = 5 and breaks
            // at the space at index 2, giving "aa" and then "bbb". Leading spaces were removed
            // above, so lastSpace is never 0 and each round consumes something.
            const size_t end = lastSpace != std::u32string_view::npos ? lastSpace : fits;
            std::u32string_view line = paragraph.substr(0, end);
            while (!line.empty() && line.back() == U' ')
                line.remove_suffix(1);
            lines.push_back(encode(line));
            paragraph.remove_prefix(end);
        }
        if (cut == std::u32string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    return lines;
}

} // namespace engine
