#include "app/KDLabelFit.h"

#include "engine/scene/Label.h"

#include <algorithm>
#include <cmath>

namespace KDLabelFit {

namespace {

// No glyph of the game's fonts is narrower than this share of the font size;
// it bounds how many characters an area can show.
constexpr float kNarrowestGlyph = 0.15f;
// Each try at a smaller size takes this share of the size before.
constexpr float kShrinkStep = 0.9f;

// `text` cut after `maxCharacters` code points (UTF-8 continuation bytes
// do not count, so a character is never split).
std::string firstCharacters(const std::string& text, size_t maxCharacters)
{
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (characters == maxCharacters)
            return text.substr(0, i);
        ++characters;
    }
    return text;
}

bool fits(const engine::Label* label, engine::Size area)
{
    const engine::Size size = label->getContentSize();
    return size.width <= area.width && size.height <= area.height;
}

// The start of the last UTF-8 character of a non-empty text.
size_t lastCharacterStart(const std::string& text)
{
    size_t at = text.size() - 1;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

} // namespace

void setTextWithin(engine::Label* label, const std::string& text, engine::Size area, float fontSize, float minFontSize,
                   TextLines lines)
{
    const float smallest = std::max(1.0f, std::min(minFontSize, fontSize));
    const float perLine = area.width / (smallest * kNarrowestGlyph) + 1;
    const float lineCount = lines == TextLines::One ? 1 : area.height / smallest + 1;
    const std::string shown = firstCharacters(text, static_cast<size_t>(perLine * lineCount));

    const bool wraps = lines == TextLines::Wrap && label->getDimensions().width > 0;
    label->setString("");
    label->setFontSize(fontSize);
    label->setDimensions(engine::Size(wraps ? area.width : 0, 0));
    label->setString(shown);
    if (fits(label, area))
        return;

    if (lines == TextLines::Wrap)
        label->setDimensions(engine::Size(area.width, 0));
    for (float size = fontSize; !fits(label, area) && size > smallest;) {
        size = std::max(smallest, size * kShrinkStep);
        label->setFontSize(size);
    }
    if (fits(label, area))
        return;
    // Whole lines only, so the last one shown is not cut through; a single
    // line keeps its start.
    const float lineHeight = label->getTextLayout().lineHeight;
    const float shownLines = lineHeight > 0 ? std::max(1.0f, std::floor(area.height / lineHeight)) : 1;
    label->setDimensions(engine::Size(area.width, std::min(area.height, shownLines * lineHeight)));
    label->setAlignment(lines == TextLines::One ? engine::TextHAlignment::Left : label->getHorizontalAlignment(),
                        engine::TextVAlignment::Top);
}

void shrinkToWidth(engine::Label* label, float maxWidth)
{
    const float width = label->getContentSize().width;
    if (maxWidth > 0 && width > maxWidth)
        label->setScale(maxWidth / width);
}

void shrinkToFit(engine::Label* label, float width, float height)
{
    const engine::Size size = label->getContentSize();
    float scale = 1;
    if (size.width > width && size.width > 0)
        scale = width / size.width;
    if (size.height > height && size.height > 0)
        scale = std::min(scale, height / size.height);
    label->setScale(scale);
}

void ellipsizeToWidth(engine::Label* label, float maxWidth)
{
    if (maxWidth <= 0 || label->getContentSize().width <= maxWidth)
        return;
    // No more characters than the width could ever show are tried, so a huge
    // text costs no more than a full line.
    const float smallest = std::max(1.0f, label->getFontSize() * kNarrowestGlyph);
    std::string text = firstCharacters(label->getString(), static_cast<size_t>(maxWidth / smallest) + 1);
    while (!text.empty()) {
        text.erase(lastCharacterStart(text));
        label->setString(text + "...");
        if (label->getContentSize().width <= maxWidth)
            return;
    }
}

} // namespace KDLabelFit
