/*
 * Sends an amount of coins for a member and stores the balance the reply gives.
 */
#include "net/Sp_UpdateOfferCoin.h"

#include "net/MemberInfo.h"
#include "net/NetManager.h"
#include "net/ReplyFields.h"

#include <json/value.h>

#include <string>

void Sp_UpdateOfferCoin::execute(const char* memberId, const char* coins)
{
    std::string member = base64(memberId);
    std::string amount = base64(coins);
    newManager()->execute("Bright/Leaf/UpdateCoin.jsp", "MemberID", member.c_str(), "Coin", amount.c_str(), nullptr);
}

void Sp_UpdateOfferCoin::handleReply(const Json::Value& reply)
{
    // The reply's balance replaces the old one; the amount sent is not added here, which would
    // count it twice.
    MemberInfo::Coin = ReplyFields::intOf(reply, "Coin", 0);
    if (m_delegate)
        m_delegate->onSp_UpdateOfferCoinSuccess();
}

void Sp_UpdateOfferCoin::handleFail(int code)
{
    if (m_delegate)
        m_delegate->onSp_UpdateOfferCoinFail(code);
}
