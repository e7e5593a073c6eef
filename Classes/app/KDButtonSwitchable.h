#pragma once

// A screen or overlay whose buttons the wait overlay switches off while the
// Java activity is busy (a store purchase) and on again afterwards.
class KDButtonSwitchable {
public:
    virtual void buttonEnable() = 0;
    virtual void buttonDisable() = 0;

protected:
    ~KDButtonSwitchable() = default;
};
