#pragma once

// The scene that opened a free-coin layer; told once the layer has removed
// itself, so that it forgets the layer, switches its own buttons on again and
// restores its screen code.
class OfferLayerDelegate {
public:
    virtual void onOfferLayerClose() = 0;

protected:
    ~OfferLayerDelegate() = default;
};
