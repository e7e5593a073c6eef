#pragma once

#include "net/ServerCall.h"

class Sp_UpdateCoinInAppDelegate {
public:
    virtual ~Sp_UpdateCoinInAppDelegate() = default;
    virtual void onSp_UpdateCoinInAppSuccess(int coinsAdded) = 0;
    // The server's result code, or -999 when there was no usable answer.
    virtual void onSp_UpdateCoinInAppFail(int code) = 0;
};

// Credits a bought coin pack; the new balance replaces MemberInfo::Coin and
// the coins the pack added go to the owner.
class Sp_UpdateCoinInApp : public ServerCall {
public:
    Sp_UpdateCoinInAppDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(Sp_UpdateCoinInAppDelegate* delegate) { m_delegate = delegate; }

    void execute(const char* memberId, const char* productId);

private:
    void handleReply(const Json::Value& reply) override;
    void handleFail(int code) override;

    Sp_UpdateCoinInAppDelegate* m_delegate = nullptr; // not owned; the owner keeps this call until it answered
};
