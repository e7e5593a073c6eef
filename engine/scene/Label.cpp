/*
 * Holds a text with its style and keeps a finished layout of it, which draw hands to the canvas.
 * Setters that affect the measure go through updateContentSize, which replaces the layout and the
 * content size together; a new text colour only asks for a redraw.
 */
#include "engine/scene/Label.h"

#include "engine/render/Canvas.h"

namespace engine {

Label* Label::create(const std::string& text, const std::string& fontFile, float fontSize, Size dimensions,
                     TextHAlignment hAlign, TextVAlignment vAlign)
{
    TextStyle style;
    style.fontFile = fontFile;
    style.fontSize = fontSize;
    style.dimensions = dimensions;
    style.hAlign = hAlign;
    style.vAlign = vAlign;
    auto* label = new Label();
    return finishCreate(label, label->initWithText(text, style));
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   Size dimensions, TextHAlignment hAlign, TextVAlignment vAlign)
{
    return create(text, fontName, fontSize, dimensions, hAlign, vAlign);
}

bool Label::initWithText(const std::string& text, const TextStyle& style)
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    m_text = text;
    m_style = style;
    // Makes the first layout. draw and getTextLayout dereference m_layout, so a label must come
    // through here before use.
    updateContentSize();
    return true;
}

void Label::updateContentSize()
{
    m_layout = std::make_shared<const TextLayout>(layoutLabelText(m_text, m_style));
    setContentSize(m_layout->size);
    // Needed besides setContentSize, which returns early when the size is equal: a new text that
    // measures the same must still be redrawn.
    noteLookChange();
}

void Label::setString(const std::string& text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateContentSize();
}

void Label::setFontFile(const std::string& fontFile)
{
    m_style.fontFile = fontFile;
    updateContentSize();
}

void Label::setFontSize(float size)
{
    m_style.fontSize = size;
    updateContentSize();
}

void Label::setDimensions(Size dimensions)
{
    m_style.dimensions = dimensions;
    updateContentSize();
}

void Label::setAlignment(TextHAlignment hAlign, TextVAlignment vAlign)
{
    m_style.hAlign = hAlign;
    m_style.vAlign = vAlign;
    updateContentSize();
}

void Label::setHorizontalAlignment(TextHAlignment hAlign)
{
    setAlignment(hAlign, m_style.vAlign);
}

void Label::setVerticalAlignment(TextVAlignment vAlign)
{
    setAlignment(m_style.hAlign, vAlign);
}

void Label::setTextColor(Color4B color)
{
    m_textColor = color;
    noteLookChange();
}

void Label::enableOutline(Color4B color, float size)
{
    m_outlineColor = color;
    // The outline size is part of the style, so a change of it needs a new layout. A negative size
    // counts as no outline.
    m_style.outlineSize = size > 0 ? size : 0;
    updateContentSize();
}

void Label::disableOutline()
{
    m_style.outlineSize = 0;
    updateContentSize();
}

void Label::draw(Canvas& canvas, const AffineTransform& nodeToWorld) const
{
    if (m_text.empty())
        return;
    const Color3B tint = getDisplayedColor();
    // Multiplies two channels as fractions of 255, rounded: 128 and 128 give (16384 + 127) / 255 =
    // 64, and 255 leaves the other value as it is.
    auto mul = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>((static_cast<unsigned>(a) * b + 127) / 255); };
    const Color4B text(mul(m_textColor.r, tint.r), mul(m_textColor.g, tint.g), mul(m_textColor.b, tint.b),
                       m_textColor.a);
    // The node's opacity travels apart from the text colour's own alpha, which the tint leaves
    // alone.
    canvas.drawText(*m_layout, nodeToWorld, {text, m_outlineColor, getDisplayedOpacity()});
}

} // namespace engine
