#pragma once

#include "engine/scene/Node.h"
#include "engine/text/TextLayout.h"

#include <memory>
#include <string>

namespace engine {

// A text in a TTF font ("fonts/BMJUA_ttf.ttf") or the system font (empty
// name). The content size is the measured text: one line per "\n" when the
// dimensions are (0, 0); wrapped at the width when only the width is set;
// the given box when both are set. Anchored at its centre by default.
class Label : public Node {
public:
    static Label* create(const std::string& text, const std::string& fontFile, float fontSize, Size dimensions = Size(),
                         TextHAlignment hAlign = TextHAlignment::Left, TextVAlignment vAlign = TextVAlignment::Top);
    // Same as `create`; spelled out where the game asks for the system font.
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       Size dimensions = Size(), TextHAlignment hAlign = TextHAlignment::Left,
                                       TextVAlignment vAlign = TextVAlignment::Top);

    const char* typeName() const override { return "Label"; }

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }

    void setFontFile(const std::string& fontFile);
    const std::string& getFontFile() const { return m_style.fontFile; }
    void setFontSize(float size);
    float getFontSize() const { return m_style.fontSize; }

    // (0, 0) unbounded; width only: wrap width with unbounded height.
    void setDimensions(Size dimensions);
    Size getDimensions() const { return m_style.dimensions; }
    void setWidth(float width) { setDimensions(Size(width, m_style.dimensions.height)); }

    void setAlignment(TextHAlignment hAlign, TextVAlignment vAlign);
    void setHorizontalAlignment(TextHAlignment hAlign);
    void setVerticalAlignment(TextVAlignment vAlign);
    TextHAlignment getHorizontalAlignment() const { return m_style.hAlign; }
    TextVAlignment getVerticalAlignment() const { return m_style.vAlign; }

    // The colour of the glyphs, drawn under the node's own colour and opacity.
    void setTextColor(Color4B color);
    Color4B getTextColor() const { return m_textColor; }

    void enableOutline(Color4B color, float size);
    void disableOutline();
    Color4B getOutlineColor() const { return m_outlineColor; }
    float getOutlineSize() const { return m_style.outlineSize; }

    // Everything the text module needs to lay the text out.
    const TextStyle& getTextStyle() const { return m_style; }
    // The laid-out text, made when the label last changed.
    const TextLayout& getTextLayout() const { return *m_layout; }

    void draw(Canvas& canvas, const AffineTransform& nodeToWorld) const override;

protected:
    Label() = default;

private:
    bool initWithText(const std::string& text, const TextStyle& style);
    void updateContentSize();

    std::string m_text;
    TextStyle m_style;
    Color4B m_textColor{255, 255, 255, 255};
    Color4B m_outlineColor{0, 0, 0, 255};
    std::shared_ptr<const TextLayout> m_layout;
};

// Lays out a label's text; its size is the label's content size. The one
// place where labels meet the font machinery.
TextLayout layoutLabelText(const std::string& text, const TextStyle& style);

} // namespace engine
