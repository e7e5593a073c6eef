#pragma once

#include "net/ServerCall.h"

class Sp_MemberInfoDelegate {
public:
    virtual ~Sp_MemberInfoDelegate() = default;
    virtual void onSp_MemberInfoSuccess() = 0;
    // The server's result code, or -999 when there was no usable answer.
    virtual void onSp_MemberInfoFail(int code) = 0;
};

// The player's account: nickname, coins, highest stage and score (MemberInfo).
class Sp_MemberInfo : public ServerCall {
public:
    Sp_MemberInfoDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(Sp_MemberInfoDelegate* delegate) { m_delegate = delegate; }

    void execute(const char* memberId);

private:
    void handleReply(const Json::Value& reply) override;
    void handleFail(int code) override;

    Sp_MemberInfoDelegate* m_delegate = nullptr; // not owned; the owner keeps this call until it answered
};
