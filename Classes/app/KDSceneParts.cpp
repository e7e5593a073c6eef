/*
 * Builds the ready-placed nodes that scenes put in their top bar and centre, and reads the stage
 * catalogue with bounds checks. Each create function places its node from the window size and
 * returns it without adding it to a parent, which is left to the caller. The free-coin button has
 * to exist before the shop button, because the second takes its position from the first.
 */
#include "app/KDSceneParts.h"

#include "app/KDUtils.h"
#include "net/MemberInfo.h"
#include "net/StageInfo.h"

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/CompositeActions.h"
#include "engine/scene/actions/IntervalActions.h"

namespace KDSceneParts {

std::string coinText()
{
    return KDUtils::toComma(KDUtils::to_string(MemberInfo::Coin));
}

engine::Label* createCoinLabel(float winWidth, float winHeight)
{
    // The text is the coin count at this moment; after MemberInfo::Coin changes, the label needs
    // coinText() set again.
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
    auto* button = engine::MenuItemImage::create("images/game/game_inapp_btn_n.png", "images/game/game_inapp_btn_s.png",
                                                 std::move(callback));
    button->setAnchorPoint(engine::Vec2(1, 1));
    // Both buttons are anchored at their top right corner, so x minus width is the free button's
    // left edge. With that edge at 610, the shop button ends at 602.
    button->setPosition(freeButton->getPositionX() - freeButton->getContentSize().width - 8, winHeight - 9);
    return button;
}

engine::Sprite* createProgressSprite(float winWidth, float winHeight)
{
    engine::Sprite* spinner = engine::Sprite::create("images/progress_img.png");
    spinner->setPosition(winWidth / 2, winHeight / 2);
    // The rotation is attached once here, so showing the spinner takes only a change of
    // visibility. At 260 degrees a second, a turn lasts about 1.4 seconds.
    spinner->setVisible(false);
    spinner->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, 260.0f)));
    return spinner;
}

StageInfoItem* stageItem(int stage)
{
    // Testing for values below 1 first keeps a negative stage out of the unsigned cast. With 50
    // entries, stage 50 reads index 49 and stage 51 gives null.
    if (stage < 1 || static_cast<size_t>(stage) > StageInfo::stageInfoList.size())
        return nullptr;
    return StageInfo::stageInfoList.at(static_cast<size_t>(stage - 1));
}

const std::string& entryOf(const std::vector<std::string>& list, int index)
{
    // Static, because the caller receives a reference that must outlive this call. A reference to
    // a found entry, in contrast, lasts only as long as the list keeps that element in place.
    static const std::string empty;
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return empty;
    return list[static_cast<size_t>(index)];
}

} // namespace KDSceneParts
