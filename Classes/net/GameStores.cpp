/*
 * Returns the static stores to their starting values by plain assignment, one store after another.
 * The values repeat the initialisers in the stores' own files, so a new field or a changed default
 * must be entered here too.
 */
#include "net/GameStores.h"

#include "net/AppsADSInfo.h"
#include "net/AppsInfo.h"
#include "net/KDOfferwallInfo.h"
#include "net/MemberInfo.h"
#include "net/MultiGameInfo.h"
#include "net/StageInfo.h"
#include "net/StartInfo.h"

void resetGameStores()
{
    MemberInfo::NickName.clear();
    MemberInfo::Coin = 0;
    MemberInfo::CurStage = 1;
    MemberInfo::MyScore = 0;
    MemberInfo::Ad_Full_Show_Num = 0;
    MemberInfo::IsUpdateDirect = 0;
    MemberInfo::App_Version = 0;
    MemberInfo::IsWaitChattingON = 0;
    MemberInfo::IsMultiChecking.clear();
    MemberInfo::IsHomeServerON = 0;
    MemberInfo::KDOfferwallPrice = 0;
    MemberInfo::MemberTable.clear();

    StartInfo::IsShow = false;
    StartInfo::NoticeText.clear();
    StartInfo::IsUpdate = false;
    StartInfo::AppVersion = 0;
    StartInfo::IsMTShow = false;

    AppsInfo::AppsNum = 0;
    AppsInfo::AppsList.clear();
    AppsADSInfo::ADSList.clear();
    AppsADSInfo::ADSDialogList.clear();
    StageInfo::reSet();
    MultiGameInfo::Reset();
    // Set separately because MultiGameInfo::Reset leaves this flag as it is.
    MultiGameInfo::IsPVP = false;
    KDOfferwallInfo::reSet();
}
