/*
 * Holds the state of the current match and returns it to the first question with no players.
 */
#include "net/MultiGameInfo.h"

int MultiGameInfo::Stage = 1;
int MultiGameInfo::QuizNum = 0;
int MultiGameInfo::QuizNumSub = 0;
bool MultiGameInfo::IsPVP = false;
engine::RefVector<MultiGameInfoItem> MultiGameInfo::PlayerListVector;
engine::RefMap<std::string, MultiGameInfoItem> MultiGameInfo::PlayerList;

void MultiGameInfo::Reset()
{
    Stage = 1;
    QuizNum = 0;
    QuizNumSub = 0;
    PlayerListVector.clear();
    // An item may outlive the map if something else holds it, so its label pointer is cleared
    // while it can still be reached here.
    for (const auto& entry : PlayerList)
        entry.second->reset();
    PlayerList.clear();
}
