#pragma once

#include "net/ServerCall.h"

class Sp_UpdateOfferCoinDelegate {
public:
    virtual ~Sp_UpdateOfferCoinDelegate() = default;
    virtual void onSp_UpdateOfferCoinSuccess() = 0;
    // The server's result code, or -999 when there was no usable answer.
    virtual void onSp_UpdateOfferCoinFail(int code) = 0;
};

// Credits coins earned on an offerwall or a video; coins is the amount as
// decimal text. The new balance replaces MemberInfo::Coin.
class Sp_UpdateOfferCoin : public ServerCall {
public:
    Sp_UpdateOfferCoinDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(Sp_UpdateOfferCoinDelegate* delegate) { m_delegate = delegate; }

    void execute(const char* memberId, const char* coins);

private:
    void handleReply(const Json::Value& reply) override;
    void handleFail(int code) override;

    Sp_UpdateOfferCoinDelegate* m_delegate = nullptr; // not owned; the owner keeps this call until it answered
};
