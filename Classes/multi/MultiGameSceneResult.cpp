// The race's podium: the players ranked by their correct answers, grouped by
// equal counts, and the done button back to the main menu.
#include "multi/MultiGameScene.h"

#include "app/KDEnvironment.h"
#include "app/KDLabelFit.h"
#include "app/KDSceneParts.h"
#include "app/KDUtils.h"
#include "multi/KDSocketIO.h"
#include "multi/MultiResultRanking.h"
#include "net/MultiGameInfo.h"

#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"

using namespace KDSceneParts;

namespace {

constexpr float kPodiumFontSize = 24;
// The podium's steps are about 155 apart; a long name keeps to its own.
constexpr float kPodiumLabelWidth = 150;

// Where a rank group stands on the board: one player at `single`, two
// around `single`, three or four in a column from `column3` or `column4`.
// Zero: the board has no place for that many (it cannot happen with four
// players); such a group takes the nearest column there is.
struct GroupPlace {
    float x;
    float single;
    float column3;
    float column4;
};

constexpr GroupPlace kGroupPlaces[MultiResultRanking::kGroupCount] = {
    {361, 312, 339, 356},
    {206, 287, 313, 0},
    {519, 267, 0, 0},
    {313, 171, 0, 0},
};

engine::Label* createPodiumLabel(const MultiResultRanking::Player& player)
{
    const std::string text = player.name + " : " + KDUtils::to_string(player.correct);
    engine::Label* label = engine::Label::create(text, kGameFont, kPodiumFontSize, engine::Size(),
                                                 engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    label->setTextColor({0, 0, 0, 255});
    KDLabelFit::setTextWithin(label, text, engine::Size(kPodiumLabelWidth, 30), kPodiumFontSize, 12,
                              KDLabelFit::TextLines::One);
    return label;
}

// The line step: the height of a measured, never shown label, plus 5.
float lineStep()
{
    engine::Label* probe = engine::Label::create("닉네임", kGameFont, kPodiumFontSize);
    return probe->getContentSize().height + 5;
}

void placeGroup(engine::Sprite* board, int groupIndex, const std::vector<MultiResultRanking::Player>& group, float step)
{
    const GroupPlace& place = kGroupPlaces[groupIndex];
    const bool fourth = groupIndex == MultiResultRanking::kGroupCount - 1;
    // The fourth place has room for one name only.
    if (fourth && group.size() != 1)
        return;

    float columnTop = group.size() >= 4 && place.column4 > 0 ? place.column4 : place.column3;
    float s = step;
    for (size_t i = 0; i < group.size(); ++i) {
        engine::Label* label = createPodiumLabel(group[i]);
        const float h = label->getContentSize().height;
        float y = 0;
        if (group.size() == 1) {
            y = place.single;
        } else if (group.size() == 2 || columnTop <= 0) {
            // A pair around its step; a longer group with no column of its
            // own goes on down the same way.
            y = place.single + h / 2 - (i == 0 ? 0 : s);
            if (i >= 1)
                s += h + 5;
        } else {
            y = i == 0 ? columnTop : columnTop - s;
            if (i >= 1)
                s += h + 5;
        }
        if (fourth)
            label->setAnchorPoint(engine::Vec2(0, 0.5f));
        label->setPosition(place.x, y);
        board->addChild(label);
    }
}

} // namespace

void MultiGameScene::showResult()
{
    m_resultShown = true;
    KDUtils::playEffect("sounds/sound_game_result.mp3");
    KDEnvironment::getInstance()->setCurSceneScreen(7005);

    m_resultOverlay = engine::LayerColor::create({0, 0, 0, 190});
    addChild(m_resultOverlay, kResultZOrder);
    const engine::Size overlay = m_resultOverlay->getContentSize();
    engine::Sprite* board = engine::Sprite::create("images/multi/multi_result_bg.png");
    board->setPosition(overlay.width / 2, overlay.height / 2);
    m_resultOverlay->addChild(board);

    auto* done = engine::MenuItemImage::create("images/multi/multi_result_done_btn.n.png",
                                               "images/multi/multi_result_done_btn.s.png",
                                               [this](engine::Ref* s) { resultDoneBtnCallBack(s); });
    done->setAnchorPoint(engine::Vec2(0.5f, 0));
    done->setPosition(overlay.width / 2, 42);
    engine::Menu* menu = engine::Menu::create({done});
    menu->setPosition(0, 0);
    board->addChild(menu);

    buildResultBoard(board);
}

void MultiGameScene::buildResultBoard(engine::Sprite* board)
{
    std::vector<MultiResultRanking::Player> players;
    for (const auto& entry : MultiGameInfo::PlayerList)
        players.push_back({entry.second->Name, entry.second->CorrectCount});
    const auto groups = MultiResultRanking::rankGroups(std::move(players));
    const float step = lineStep();
    for (size_t g = 0; g < groups.size(); ++g)
        placeGroup(board, static_cast<int>(g), groups[g], step);
}

void MultiGameScene::resultDoneBtnCallBack(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
    if (m_socket) {
        m_socket->emit("eR", "");
        m_socket->setDelegate(nullptr);
        m_socket = nullptr;
    }
    goToMainMenu();
}
