/*
 * Gives the account and settings fields their starting values. resetGameStores repeats them by
 * hand, so the two must be changed together.
 */
#include "net/MemberInfo.h"

std::string MemberInfo::NickName;
int MemberInfo::Coin = 0;
int MemberInfo::CurStage = 1;
int MemberInfo::MyScore = 0;

int MemberInfo::Ad_Full_Show_Num = 0;
int MemberInfo::IsUpdateDirect = 0;
int MemberInfo::App_Version = 0;
int MemberInfo::IsWaitChattingON = 0;
std::string MemberInfo::IsMultiChecking;
int MemberInfo::IsHomeServerON = 0;
int MemberInfo::KDOfferwallPrice = 0;
std::string MemberInfo::MemberTable;
