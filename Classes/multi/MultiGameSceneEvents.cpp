// The race's realtime events and its chat.
#include "multi/MultiGameScene.h"

#include "app/KDUtils.h"
#include "multi/KDSocketIO.h"
#include "net/MemberInfo.h"
#include "net/MultiGameInfo.h"
#include "net/ReplyFields.h"

#include "engine/scene/Label.h"
#include "engine/scene/actions/CompositeActions.h"
#include "engine/scene/actions/InstantActions.h"
#include "engine/scene/actions/IntervalActions.h"
#include "engine/scene/ui/ScrollView.h"

#include <json/json.h>

namespace {

constexpr engine::Color4B kBlack{0, 0, 0, 255};
constexpr engine::Color4B kLeaveGreen{0, 158, 0, 255};
constexpr engine::Color4B kWinPink{255, 64, 221, 255};
constexpr float kRevealPulseSeconds = 0.1f;
// With the two pulses, the next question goes up 1.7 s after "N".
constexpr float kRevealHoldSeconds = 1.5f;

// A JSON string as it came on the wire, minus its enclosing quotes; escapes
// stay as they are.
std::string unquoted(const std::string& data)
{
    return data.size() < 2 ? std::string() : data.substr(1, data.size() - 2);
}

} // namespace

void MultiGameScene::onKDSocketI_fireEventToScript(engine::SIOClient*, const std::string& eventName,
                                                   const std::string& data)
{
    if (eventName == "gC" || eventName == "gM")
        onChatLine(data);
    else if (eventName == "gML")
        onLateWord(data);
    else if (eventName == "gL")
        onPlayerLeft(data);
    else if (eventName == "N")
        onQuestionWon(data);
    else if (eventName == "aERR")
        KDUtils::showToast("통신 중 오류가 발생하였습니다. 재시도 해주세요.", TOAST_TOP);
    else if (eventName == "gE")
        onEveryoneLeft();
    else if (eventName == "gAS")
        onAnswerViewGranted(data);
    else if (eventName == "gAL")
        onAnswerViewShort(data);
    else if (eventName == "gAE")
        onAnswerViewFailed();
}

void MultiGameScene::onChatLine(const std::string& data)
{
    // Data too short to hold a quoted line shows nothing.
    if (data.size() >= 2)
        addChatMessage(unquoted(data), kBlack);
}

void MultiGameScene::onLateWord(const std::string& data)
{
    Json::Value payload;
    if (!ReplyFields::parse(data.c_str(), payload))
        return;
    addChatMessage(ReplyFields::textOf(payload, "m"), kBlack);
    if (ReplyFields::textOf(payload, "n") == MemberInfo::NickName)
        answerInfoImgChange("images/multi/multi_game_late.png", 1);
}

void MultiGameScene::onPlayerLeft(const std::string& data)
{
    Json::Value payload;
    if (!ReplyFields::parse(data.c_str(), payload))
        return;
    const std::string name = ReplyFields::textOf(payload, "n");
    addChatMessage("[퇴장] [" + name + "]님께서 퇴장하였습니다", kLeaveGreen);
    MultiGameInfoItem* player = MultiGameInfo::PlayerList.at(name);
    if (!player)
        return;
    if (player->NameLabel)
        player->NameLabel->removeFromParent();
    if (player->CountLabel)
        player->CountLabel->removeFromParent();
    player->NameLabel = nullptr;
    player->CountLabel = nullptr;
    MultiGameInfo::PlayerList.erase(name);
}

void MultiGameScene::onQuestionWon(const std::string& data)
{
    // The podium is final: a late announcement does not reopen the race.
    if (m_resultShown)
        return;
    Json::Value payload;
    if (!ReplyFields::parse(data.c_str(), payload))
        return;
    m_questionClosed = true;
    MultiGameInfo::Stage = ReplyFields::intOf(payload, "s", 1);
    MultiGameInfo::QuizNum = ReplyFields::intOf(payload, "q1", 0);
    MultiGameInfo::QuizNumSub = ReplyFields::intOf(payload, "q2", 0);
    const std::string winner = ReplyFields::textOf(payload, "n");

    addChatMessage("[정답] [" + m_answer + "]을(를) [" + winner + "]님께서 맞히셨습니다", kWinPink);
    if (MultiGameInfoItem* player = MultiGameInfo::PlayerList.at(winner)) {
        ++player->CorrectCount;
        if (player->CountLabel)
            player->CountLabel->setString(KDUtils::to_string(player->CorrectCount));
    }
    if (winner == MemberInfo::NickName) {
        ++MemberInfo::MyScore;
        answerInfoImgChange("images/multi/multi_game_answer.png", 1.5f);
    }

    m_previousAnswer = m_answer;
    showExample(m_answer);
    // A second announcement during the reveal restarts it, so that only one
    // next question goes up, the latest announced.
    m_exampleLabel->stopAllActions();
    m_exampleLabel->setScale(1);
    m_exampleLabel->runAction(engine::Sequence::create({
        engine::ScaleTo::create(kRevealPulseSeconds, 1.2f),
        engine::ScaleTo::create(kRevealPulseSeconds, 1.0f),
        engine::DelayTime::create(kRevealHoldSeconds),
        engine::CallFunc::create([this]() { nextQuestionStep(); }),
    }));
    KDUtils::playEffect("sounds/sound_type3_success.wav");
}

void MultiGameScene::onEveryoneLeft()
{
    // After the podium the match is over anyway; its done button leads out.
    if (m_resultShown)
        return;
    showLeavingNotice("유저가 모두 나가 게임이 취소되었습니다.\n메인으로 이동합니다.", kPopupZOrder);
}

// The chat.

void MultiGameScene::sendBtnCallBack(engine::Ref*)
{
    KDUtils::playEffect("sounds/sound_btn_click.mp3");
    const std::string text = m_chatEditBox->getText();
    if (!m_socket || text.empty())
        return;
    Json::Value payload;
    payload["m"] = text;
    m_socket->emit("gC", KDSocketIO::payloadText(payload));
    m_chatEditBox->setText("");
    m_typedText.clear();
}

void MultiGameScene::addChatMessage(const std::string& text, engine::Color4B color)
{
    // Unlike the waiting room's, lines are added while the view is hidden too.
    m_chatLog->add(text, color);
    const std::vector<std::string> parts = KDUtils::Split(text, " : ");
    if (!parts.empty() && parts.front() == MemberInfo::NickName)
        m_chatView->jumpToBottom();
}

void MultiGameScene::editBoxTextChanged(engine::EditBox*, const std::string& text)
{
    m_typedText = text;
}

void MultiGameScene::editBoxEditingDidEndWithAction(engine::EditBox*, engine::EditBoxEndAction action)
{
    if (action == engine::EditBoxEndAction::Return)
        sendBtnCallBack(nullptr);
}
