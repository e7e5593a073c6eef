#pragma once

#include "net/ServerCall.h"

class Sp_UpdateNickNameDelegate {
public:
    virtual ~Sp_UpdateNickNameDelegate() = default;
    virtual void onSp_UpdateNickNameSuccess() = 0;
    // The server's result code, or -999 when there was no usable answer.
    virtual void onSp_UpdateNickNameFail(int code) = 0;
};

// Registers the first nickname; the owner stores it on success. -100: taken.
class Sp_UpdateNickName : public ServerCall {
public:
    Sp_UpdateNickNameDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(Sp_UpdateNickNameDelegate* delegate) { m_delegate = delegate; }

    void execute(const char* memberId, const char* nickName);

private:
    void handleReply(const Json::Value& reply) override;
    void handleFail(int code) override;

    Sp_UpdateNickNameDelegate* m_delegate = nullptr; // not owned; the owner keeps this call until it answered
};
