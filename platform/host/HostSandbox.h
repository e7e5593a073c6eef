#pragma once

#include <array>
#include <set>
#include <string>

// What the stand-in for the Java activity pretends the phone and its ad and
// store services are like. The driver's `host` command changes it at run time.
struct HostSandbox {
    struct OfferCredit {
        int coins = 30;
        std::string name = "무료 코인";
    };

    bool androidInit = true;  // the answer to JniAndroidInit
    bool autoStart = true;    // NativeJniGameStart after the permission request
    std::set<std::string> installed; // package names the install check finds
    OfferCredit offerCredit;  // what each opened offer earns
    std::array<std::string, 5> products{"coin_pack_1", "coin_pack_2", "coin_pack_3", "coin_pack_4", "coin_pack_5"};

    // Read only from outside: results of the game's calls.
    bool exitRequested = false;
    bool bannerShown = false;
    bool interstitialLoaded = false;
    int interstitialsShown = 0;
    int pendingOfferCoins = 0; // earned, not yet reported by a point check
    std::string pendingOfferName;
};
