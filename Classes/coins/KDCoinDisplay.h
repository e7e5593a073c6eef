#pragma once

// A screen with a coin label: the stage selection, the question scene, the
// waiting room and the multiplayer game. The credits from the platform
// refresh it through here once the server has reported the new balance.
class KDCoinDisplay {
public:
    // Shows MemberInfo::Coin with thousands separators.
    virtual void updateCoin() = 0;

protected:
    ~KDCoinDisplay() = default;
};
