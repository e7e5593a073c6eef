#pragma once

#include "net/Sp_UpdateOfferCoin.h"

#include <memory>
#include <string>

// Credits the coins the Java activity reports from an offerwall or a video,
// possibly long after the free-coin layer was closed: the server adds them,
// the player gets an alert and the coin label of the screen showing is
// refreshed. One lives for the whole process (KDEnvironment keeps it); a
// credit reported while another is under way replaces its amount and text,
// so only the last one is announced.
class OfferWallCoinUpdate : public Sp_UpdateOfferCoinDelegate {
public:
    OfferWallCoinUpdate();
    ~OfferWallCoinUpdate() override;

    void coinUpdate(int coin, const std::string& name);

    void onSp_UpdateOfferCoinSuccess() override;
    // A failed credit is silent and not retried.
    void onSp_UpdateOfferCoinFail(int code) override;

    int getCoin() const { return m_coin; }
    const std::string& getName() const { return m_name; }

private:
    std::unique_ptr<Sp_UpdateOfferCoin> m_request; // made on first use, reused for every later credit
    int m_coin = 0;
    std::string m_name;
};
