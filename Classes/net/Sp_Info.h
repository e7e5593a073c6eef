#pragma once

#include "net/ServerCall.h"

class Sp_InfoDelegate {
public:
    virtual ~Sp_InfoDelegate() = default;
    virtual void onSp_InfoSuccess() = 0;
    // The server's result code, or -999 when there was no usable answer.
    virtual void onSp_InfoFail(int code) = 0;
};

// The server's settings for this app: ad interval, update check, chat switch,
// realtime selector, house-offerwall price (MemberInfo).
class Sp_Info : public ServerCall {
public:
    Sp_InfoDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(Sp_InfoDelegate* delegate) { m_delegate = delegate; }

    void execute();

private:
    void handleReply(const Json::Value& reply) override;
    void handleFail(int code) override;

    Sp_InfoDelegate* m_delegate = nullptr; // not owned; the owner keeps this call until it answered
};
