#pragma once

// The free-coin layer under a house offerwall; told once the offerwall has
// removed itself.
class KDOfferwallLayerDelegate {
public:
    virtual void onKDOfferwallLayerClose() = 0;

protected:
    ~KDOfferwallLayerDelegate() = default;
};
