#pragma once

#include "net/MemberInfo.h"
#include "net/StageInfo.h"
#include "net/StageInfoItem.h"

#include <string>

// Fills the game data stores the way the start-up chain would, for scene
// tests that start in the middle of the game. The stores are process-wide:
// reset them on both ends of a test.
namespace StoreFixtures {

inline void reset()
{
    StageInfo::reSet();
    MemberInfo::NickName.clear();
    MemberInfo::Coin = 0;
    MemberInfo::CurStage = 1;
    MemberInfo::MyScore = 0;
    MemberInfo::Ad_Full_Show_Num = 0;
}

// The texts of question q (0-based) of stage s in a catalogue made by `fillCatalogue`.
inline std::string answerOf(int stage, int question)
{
    return "정답" + std::to_string(stage) + "가" + std::to_string(question + 1);
}
inline std::string hintOf(int stage, int question)
{
    return "힌트 " + std::to_string(stage) + "-" + std::to_string(question + 1);
}
inline std::string exampleOf(int stage, int question)
{
    return "ㅈㄷ" + std::to_string(stage) + "ㄱ" + std::to_string(question + 1);
}

// A stage with `questions` entries in each list.
inline StageInfoItem* addStage(int questions = 5)
{
    StageInfoItem* item = StageInfoItem::create();
    const int stage = static_cast<int>(StageInfo::stageInfoList.size()) + 1;
    item->Stage = stage;
    item->Subject = "주제 " + std::to_string(stage);
    for (int q = 0; q < questions; ++q) {
        item->AnswerList.push_back(answerOf(stage, q));
        item->HintList.push_back(hintOf(stage, q));
        item->ExampleList.push_back(exampleOf(stage, q));
    }
    StageInfo::stageInfoList.pushBack(item);
    return item;
}

// `stages` stages of five questions each.
inline void fillCatalogue(int stages)
{
    StageInfo::reSet();
    for (int s = 0; s < stages; ++s)
        addStage();
}

} // namespace StoreFixtures
