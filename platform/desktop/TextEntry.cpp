#include "platform/desktop/TextEntry.h"

#include "engine/scene/Label.h"
#include "engine/scene/ui/EditBox.h"
#include "platform/desktop/OverlayDrawing.h"

namespace {

using engine::EditBox;

std::string shownComposition(const EditBox& box, const std::string& composition)
{
    if (box.getInputFlag() != engine::EditBoxInputFlag::Password)
        return composition;
    std::string bullets;
    for (size_t i = engine::utf8Length(composition); i > 0; --i)
        bullets += "\xE2\x97\x8F";
    return bullets;
}

// The box's size on screen over its size in its own space.
float worldScale(const EditBox& box)
{
    const float height = box.getContentSize().height;
    return height > 0 ? box.getWorldBoundingBox().size.height / height : 1;
}

} // namespace

void TextEntry::commit(const std::string& utf8)
{
    m_composition.clear();
    if (EditBox* box = EditBox::getEditingBox())
        EditBox::keyboardReplaceText(box->getText() + utf8);
}

bool TextEntry::compose(const std::string& utf8)
{
    const std::string next = EditBox::getEditingBox() ? utf8 : std::string();
    if (next == m_composition)
        return false;
    m_composition = next;
    return true;
}

void TextEntry::backspace()
{
    // While a syllable is being composed, the input method takes the key.
    EditBox* box = EditBox::getEditingBox();
    if (!box || !m_composition.empty() || box->getText().empty())
        return;
    const std::string& text = box->getText();
    const size_t length = engine::utf8Length(text);
    // A limit of zero is no limit: the last character goes by hand.
    EditBox::keyboardReplaceText(length <= 1 ? std::string() : engine::truncateUtf8(text, static_cast<int>(length) - 1));
}

void TextEntry::pressReturn()
{
    if (!m_composition.empty())
        return; // the input method commits its syllable first
    EditBox::keyboardEndEditing(engine::EditBoxEndAction::Return);
}

void TextEntry::touchBeganAt(engine::Vec2 designPoint)
{
    EditBox* box = EditBox::getEditingBox();
    if (box && !box->getWorldBoundingBox().containsPoint(designPoint)) {
        m_composition.clear();
        EditBox::keyboardEndEditing(engine::EditBoxEndAction::Unknown);
    }
}

engine::Rect TextEntry::compositionRect() const
{
    const EditBox* box = EditBox::getEditingBox();
    if (!box || m_composition.empty())
        return {};
    const engine::Label* label = box->getTextLabel();
    const engine::Rect labelBox = label->getWorldBoundingBox();
    const float fontSize = label->getFontSize() * worldScale(*box);
    // An empty box shows its placeholder: the composing text starts where it does.
    const float left = box->getText().empty() ? labelBox.minX() : labelBox.maxX();
    const float width = OverlayDrawing::lineWidth(shownComposition(*box, m_composition), fontSize) + 4;
    const float height = fontSize * 1.3f;
    return engine::Rect(left, labelBox.midY() - height / 2, width, height);
}

void TextEntry::draw(engine::Canvas& canvas) const
{
    const EditBox* box = EditBox::getEditingBox();
    const engine::Rect rect = compositionRect();
    if (!box || rect.size.width <= 0)
        return;
    const float fontSize = box->getTextLabel()->getFontSize() * worldScale(*box);
    OverlayDrawing::fill(canvas, rect, engine::Color4B(255, 249, 196, 255));
    OverlayDrawing::text(canvas, shownComposition(*box, m_composition), rect, fontSize,
                         engine::Color4B(33, 33, 33, 255));
    // Underlined, as input methods mark what is not yet committed.
    OverlayDrawing::fill(canvas, engine::Rect(rect.minX(), rect.minY(), rect.size.width, 2),
                         engine::Color4B(33, 33, 33, 255));
}
