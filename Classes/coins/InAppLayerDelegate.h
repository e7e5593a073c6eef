#pragma once

// The scene that opened a coin shop; told once the shop has removed itself,
// so that it forgets the shop, switches its own buttons on again and
// restores its screen code.
class InAppLayerDelegate {
public:
    virtual void onInAppLayerClose() = 0;

protected:
    ~InAppLayerDelegate() = default;
};
