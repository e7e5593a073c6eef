#include "app/KDSceneParts.h"

#include "app/KDUtils.h"
#include "net/MemberInfo.h"
#include "net/StageInfo.h"

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/CompositeActions.h"
#include "engine/scene/actions/IntervalActions.h"

#include <algorithm>
#include <cmath>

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

} // namespace

namespace KDSceneParts {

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

std::string coinText()
{
    return KDUtils::toComma(KDUtils::to_string(MemberInfo::Coin));
}

engine::Label* createCoinLabel(float winWidth, float winHeight)
{
    engine::Label* label = engine::Label::create(coinText(), kGameFont, 38, engine::Size(),
                                                 engine::TextHAlignment::Right, engine::TextVAlignment::Center);
    label->setAnchorPoint(engine::Vec2(1, 0.5f));
    label->setTextColor({255, 255, 255, 255});
    label->setPosition(winWidth / 2 - 80, winHeight - 48);
    return label;
}

engine::MenuItemImage* createFreeCoinButton(float winWidth, float winHeight, engine::MenuItem::Callback callback)
{
    auto* button = engine::MenuItemImage::create("images/game/game_free_btn_n.png", "images/game/game_free_btn_s.png",
                                                 std::move(callback));
    button->setAnchorPoint(engine::Vec2(1, 1));
    button->setPosition(winWidth - 10, winHeight - 9);
    return button;
}

engine::MenuItemImage* createShopButton(const engine::MenuItemImage* freeButton, float winHeight,
                                        engine::MenuItem::Callback callback)
{
    auto* button = engine::MenuItemImage::create("images/game/game_inapp_btn_n.png",
                                                 "images/game/game_inapp_btn_s.png", std::move(callback));
    button->setAnchorPoint(engine::Vec2(1, 1));
    button->setPosition(freeButton->getPositionX() - freeButton->getContentSize().width - 8, winHeight - 9);
    return button;
}

engine::Sprite* createProgressSprite(float winWidth, float winHeight)
{
    engine::Sprite* spinner = engine::Sprite::create("images/progress_img.png");
    spinner->setPosition(winWidth / 2, winHeight / 2);
    spinner->setVisible(false);
    spinner->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, 260.0f)));
    return spinner;
}

StageInfoItem* stageItem(int stage)
{
    if (stage < 1 || static_cast<size_t>(stage) > StageInfo::stageInfoList.size())
        return nullptr;
    return StageInfo::stageInfoList.at(static_cast<size_t>(stage - 1));
}

const std::string& entryOf(const std::vector<std::string>& list, int index)
{
    static const std::string empty;
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return empty;
    return list[static_cast<size_t>(index)];
}

} // namespace KDSceneParts
