#pragma once

// The owner of the nickname box. The layer has removed itself from its
// parent before it calls either operation.
class LoginLayerDelegate {
public:
    virtual ~LoginLayerDelegate() = default;
    // The player may go on with a valid, registered nickname.
    virtual void onLoginLayerSuccess() = 0;
    // The box was closed without one.
    virtual void onLoginLayerCancel() = 0;
};
