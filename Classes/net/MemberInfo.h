#pragma once

#include <string>

// The player's account and the server's settings for this app, filled by the
// start-up calls and replaced by every reply that reports a new value. Nothing
// here is saved on the device.
class MemberInfo {
public:
    MemberInfo() = delete;

    static std::string NickName; // empty: no nickname registered yet
    static int Coin;             // the balance the server last reported
    static int CurStage;         // highest stage the player may open; starts at 1
    static int MyScore;          // total multiplayer score

    static int Ad_Full_Show_Num; // full-screen ad after every n-th stage; 0: none
    static int IsUpdateDirect;   // non-zero: forced update check after loading
    static int App_Version;      // newest version code
    static int IsWaitChattingON; // 0 hides the waiting room's chat
    static std::string IsMultiChecking; // non-empty: shown instead of opening multiplayer
    static int IsHomeServerON;   // realtime server: 0 the first, 1 the second, else none
    static int KDOfferwallPrice; // coins per house-offerwall install
    static std::string MemberTable; // account table the house offerwall sends
};
