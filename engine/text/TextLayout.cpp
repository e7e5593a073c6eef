/*
 * Turns a UTF-8 string and a style into measured lines and positioned glyph bitmaps. The text is
 * decoded, cut into paragraphs and wrapped by glyph advances; a first pass then measures each
 * line, and a second places its glyphs. Placement has to wait, because an unbounded size depends
 * on the widest line and the line count. Both passes draw on the one shared GlyphCache, so a
 * single lock is held for the whole layout.
 */
#include "engine/text/TextLayout.h"

#include "engine/text/GlyphCache.h"
#include "engine/text/Utf8.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace engine {

namespace {

// One lock for the whole process, made on first use. GlyphCache leaves serialising to its callers,
// and layoutText takes this before it touches the cache.
std::mutex& textMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Space and tab only: a no-break space (U+00A0) or an ideographic space (U+3000) is measured and
// kept like a letter.
bool isBreakingSpace(char32_t c)
{
    return c == U' ' || c == U'\t';
}

// Measures and breaks text into lines. Widths are the glyphs' advances, the
// same numbers the placement below uses, so a measured line is a drawn line.
class LineBreaker {
public:
    LineBreaker(GlyphCache& cache, int face, float fontSize, float wrapWidth)
        : m_cache(cache)
        , m_face(face)
        , m_fontSize(fontSize)
        , m_wrapWidth(wrapWidth)
    {
    }

    // Asks for the fill (outline size 0), so an outline never changes where a line breaks through
    // its advances, only through the narrower wrap width.
    float advance(char32_t c) { return m_cache.glyph(m_face, m_fontSize, 0, c)->advance; }

    // Splits one paragraph (no "\n") into lines no wider than the wrap width,
    // breaking after the last space that fits, or between any two characters
    // when the line has no space: Korean sentences often have none.
    void breakParagraph(const std::u32string& paragraph, std::vector<std::u32string>& lines)
    {
        // Without a wrap width the paragraph is one line as it stands, trailing spaces included.
        // An empty paragraph still adds a line, so blank lines keep their height.
        if (m_wrapWidth <= 0) {
            lines.push_back(paragraph);
            return;
        }
        size_t lineStart = 0;
        while (true) {
            size_t i = lineStart;
            float lineWidth = 0;
            size_t lastSpace = std::u32string::npos;
            while (i < paragraph.size()) {
                const float w = advance(paragraph[i]);
                // A space never forces a break: it may hang past the wrap width and is trimmed
                // later. For other characters, `i > lineStart` lets a first glyph wider than the
                // whole line stay, so each round consumes something and the loop ends.
                if (isBreakingSpace(paragraph[i])) {
                    lastSpace = i;
                } else if (lineWidth + w > m_wrapWidth && i > lineStart) {
                    break;
                }
                lineWidth += w;
                ++i;
            }
            if (i >= paragraph.size()) {
                lines.push_back(trimmedEnd(paragraph.substr(lineStart)));
                return;
            }
            size_t next = i;
            // With advances of 10 and a wrap width of 45, "ab cde" stops at "d" (50 > 45) and goes
            // back to the space: "ab", then "cde". A space at lineStart does not count, as
            // breaking there would give an empty line.
            if (lastSpace != std::u32string::npos && lastSpace > lineStart) {
                lines.push_back(trimmedEnd(paragraph.substr(lineStart, lastSpace - lineStart)));
                next = lastSpace;
            } else {
                lines.push_back(trimmedEnd(paragraph.substr(lineStart, i - lineStart)));
            }
            // Drops the spaces at the break so the next line starts with a glyph. Indentation at
            // the start of a paragraph stays, since only a break leads here.
            while (next < paragraph.size() && isBreakingSpace(paragraph[next]))
                ++next;
            if (next >= paragraph.size())
                return;
            lineStart = next;
        }
    }

private:
    static std::u32string trimmedEnd(std::u32string line)
    {
        while (!line.empty() && isBreakingSpace(line.back()))
            line.pop_back();
        return line;
    }

    GlyphCache& m_cache;
    int m_face;
    float m_fontSize;
    float m_wrapWidth;
};

std::vector<std::u32string> splitParagraphs(const std::u32string& text)
{
    // Starts with one paragraph, so n newlines give n + 1: "a\n" becomes "a" and an empty one.
    // Dropping "\r" makes "\r\n" a single break.
    std::vector<std::u32string> paragraphs(1);
    for (char32_t c : text) {
        if (c == U'\n')
            paragraphs.emplace_back();
        else if (c != U'\r')
            paragraphs.back().push_back(c);
    }
    return paragraphs;
}

// Room 100 and used 75 give 12 when centred and 25 at the end. Text larger than the room gives a
// negative offset, so it sticks out on both sides when centred and before the start when
// end-aligned.
float alignedOffset(float room, float used, int alignment)
{
    // alignment: 0 start, 1 centre, 2 end. Whole units keep glyphs on the pixel grid.
    if (alignment == 1)
        return std::floor((room - used) / 2);
    if (alignment == 2)
        return std::floor(room - used);
    return 0;
}

} // namespace

TextLayout layoutText(const std::string& utf8, const TextStyle& style)
{
    std::lock_guard<std::mutex> lock(textMutex());
    GlyphCache& cache = GlyphCache::getInstance();
    TextLayout layout;
    const float fontSize = style.fontSize > 0 ? style.fontSize : 0;
    // Rounded up to whole units, so an outline of 1.2 reserves 2 on every side; a negative one
    // counts as none.
    const float outline = std::max(0.0f, std::ceil(style.outlineSize));
    const int face = cache.faceFor(style.fontFile);
    const FontMetrics metrics = cache.metrics(face, fontSize);
    layout.lineHeight = static_cast<float>(metrics.lineHeight());

    const float boxWidth = std::max(0.0f, style.dimensions.width);
    const float boxHeight = std::max(0.0f, style.dimensions.height);
    // Zero means "do not wrap" to LineBreaker, so a box that the outline uses up (width 4, outline
    // 3) is held at 1 instead and wraps after every wide glyph.
    const float wrapWidth = boxWidth > 0 ? std::max(1.0f, boxWidth - 2 * outline) : 0;

    LineBreaker breaker(cache, face, fontSize, wrapWidth);
    std::vector<std::u32string> lineTexts;
    const std::u32string text = decodeUtf8(utf8);
    // splitParagraphs would return one empty paragraph here, and with it a line; skipping it
    // leaves empty text without lines.
    if (!text.empty()) {
        for (const std::u32string& paragraph : splitParagraphs(text))
            breaker.breakParagraph(paragraph, lineTexts);
    }

    float widest = 0;
    for (const std::u32string& line : lineTexts) {
        TextLine placed;
        placed.text = line;
        // A glyph that inks past its advance (an italic tail) widens the line.
        float pen = 0, inkRight = 0;
        for (char32_t c : line) {
            const auto glyph = cache.glyph(face, fontSize, 0, c);
            inkRight = std::max(inkRight, pen + static_cast<float>(glyph->left + glyph->width));
            pen += glyph->advance;
        }
        placed.width = std::ceil(std::max(pen, inkRight));
        widest = std::max(widest, placed.width);
        layout.lines.push_back(std::move(placed));
    }

    const float textHeight = layout.lineHeight * static_cast<float>(layout.lines.size());
    if (lineTexts.empty()) {
        layout.size = Size(boxWidth, boxHeight);
        return layout;
    }
    // Each axis is settled on its own: a missing width becomes the widest line plus both outlines,
    // so 80 with outline 2 gives 84.
    layout.size.width = boxWidth > 0 ? boxWidth : widest + 2 * outline;
    layout.size.height = boxHeight > 0 ? boxHeight : textHeight + 2 * outline;

    const float innerWidth = layout.size.width - 2 * outline;
    const float innerHeight = layout.size.height - 2 * outline;
    const int vAlign = style.vAlign == TextVAlignment::Top ? 0 : style.vAlign == TextVAlignment::Center ? 1 : 2;
    const int hAlign = style.hAlign == TextHAlignment::Left ? 0 : style.hAlign == TextHAlignment::Center ? 1 : 2;
    // y runs up, so this is the upper edge of the first line. Height 100, outline 2 and two lines
    // of 20, centred: 100 - 2 - 28 = 70. With an ascender of 15 the baselines are 55 and 35.
    const float top = std::floor(layout.size.height) - outline - alignedOffset(innerHeight, textHeight, vAlign);

    for (size_t i = 0; i < layout.lines.size(); ++i) {
        TextLine& line = layout.lines[i];
        line.baseline = top - layout.lineHeight * static_cast<float>(i) - static_cast<float>(metrics.ascender);
        const float lineX = outline + alignedOffset(innerWidth, line.width, hAlign);
        float pen = 0;
        for (char32_t c : line.text) {
            const auto fill = cache.glyph(face, fontSize, 0, c);
            // The pen stays fractional and only the drawn position is rounded, so errors do not
            // add up: advances of 10.4 from 0 draw at 0, 10, 21 and 31.
            const int penX = static_cast<int>(std::lround(lineX + pen));
            const int baseline = static_cast<int>(std::floor(line.baseline));
            // A glyph without ink only moves the pen, so `glyphs` can be shorter than the text and
            // must not be indexed by character.
            if (fill->width > 0 && fill->height > 0) {
                PlacedGlyph placed;
                placed.x = penX + fill->left;
                placed.y = baseline + fill->top;
                placed.fill = fill;
                if (outline > 0) {
                    // The ring bitmap has its own left and top; placing both from the same pen and
                    // baseline keeps it around the fill.
                    const auto ring = cache.glyph(face, fontSize, outline, c);
                    placed.outlineX = penX + ring->left;
                    placed.outlineY = baseline + ring->top;
                    placed.outline = ring;
                }
                layout.glyphs.push_back(std::move(placed));
            }
            pen += fill->advance;
        }
    }
    return layout;
}

} // namespace engine
