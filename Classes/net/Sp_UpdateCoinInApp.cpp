/*
 * Reports a bought product to the server, with both IDs in Base64, and takes over the balance from
 * the reply.
 */
#include "net/Sp_UpdateCoinInApp.h"

#include "net/MemberInfo.h"
#include "net/NetManager.h"
#include "net/ReplyFields.h"

#include <json/value.h>

#include <string>

void Sp_UpdateCoinInApp::execute(const char* memberId, const char* productId)
{
    std::string member = base64(memberId);
    std::string product = base64(productId);
    newManager()->execute("Bright/Leaf/UpdateCoinInApp.jsp", "MemberID", member.c_str(), "ProductId", product.c_str(),
                          nullptr);
}

void Sp_UpdateCoinInApp::handleReply(const Json::Value& reply)
{
    // "Coin" is the whole balance, not a difference: with Coin 150 and InAppCoin 50, 150 is stored
    // and 50 goes to the delegate.
    MemberInfo::Coin = ReplyFields::intOf(reply, "Coin", 0);
    int coinsAdded = ReplyFields::intOf(reply, "InAppCoin", 0);
    if (m_delegate)
        m_delegate->onSp_UpdateCoinInAppSuccess(coinsAdded);
}

void Sp_UpdateCoinInApp::handleFail(int code)
{
    if (m_delegate)
        m_delegate->onSp_UpdateCoinInAppFail(code);
}
