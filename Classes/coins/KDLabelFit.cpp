/*
 * Fits a label to a width by measuring it, either scaling it once or dropping characters from the
 * end and measuring again after each. A maximum of 0 or less leaves the label alone.
 */
#include "coins/KDLabelFit.h"

#include "engine/scene/Label.h"

#include <string>

namespace KDLabelFit {

namespace {

// The start of the last UTF-8 character of a non-empty text.
size_t lastCharacterStart(const std::string& text)
{
    size_t at = text.size() - 1;
    // Bytes of the form 10xxxxxx continue a character, so a three-byte Hangul syllable is removed
    // whole.
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

} // namespace

void shrinkToWidth(engine::Label* label, float maxWidth)
{
    const float width = label->getContentSize().width;
    if (maxWidth > 0 && width > maxWidth)
        label->setScale(maxWidth / width);
}

void ellipsizeToWidth(engine::Label* label, float maxWidth)
{
    if (maxWidth <= 0 || label->getContentSize().width <= maxWidth)
        return;
    std::string text = label->getString();
    while (!text.empty()) {
        text.erase(lastCharacterStart(text));
        label->setString(text + "...");
        if (label->getContentSize().width <= maxWidth)
            return;
    }
}

} // namespace KDLabelFit
