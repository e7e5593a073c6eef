/*
 * Sends a credit to the server and, once it is confirmed, shows an alert and refreshes the coin
 * display. The amount and name wait in members between the two steps, because the success callback
 * carries neither.
 */
#include "coins/OfferWallCoinUpdate.h"

#include "app/KDEnvironment.h"
#include "app/KDUtils.h"
#include "coins/KDCoinRefresh.h"

OfferWallCoinUpdate::OfferWallCoinUpdate() = default;

OfferWallCoinUpdate::~OfferWallCoinUpdate() = default;

void OfferWallCoinUpdate::coinUpdate(int coin, const std::string& name)
{
    m_coin = coin;
    m_name = name;
    if (!m_request) {
        m_request = std::make_unique<Sp_UpdateOfferCoin>();
        m_request->setDelegate(this);
    }
    const std::string amount = KDUtils::to_string(coin);
    m_request->execute(KDEnvironment::getInstance()->getMemberID().c_str(), amount.c_str());
}

void OfferWallCoinUpdate::onSp_UpdateOfferCoinSuccess()
{
    // The server has stored the new balance into MemberInfo::Coin.
    const std::string message = m_name + "\n" + KDUtils::to_string(m_coin) + "코인 획득.";
    // For the name "Bonus" and 5 coins the alert shows "Bonus" with "5코인 획득." on the line below.
    KDEnvironment::getInstance()->showAlertView("", message.c_str(), "확인", "", 0, nullptr);
    KDCoinRefresh::refreshAfterCredit();
}

void OfferWallCoinUpdate::onSp_UpdateOfferCoinFail(int) {}
