#pragma once

// The owner of the start popups (the main menu).
class StartDelegate {
public:
    virtual ~StartDelegate() = default;
    // The full-screen notice image is gone, or was not shown: time for the banner ad.
    virtual void onStartFullADSClose() = 0;
    // The start popups are finished; `Start` removes itself right after.
    virtual void onStartClose() = 0;
};
