#pragma once

#include "net/ServerCall.h"

class Sp_UpdateNickNameChangeDelegate {
public:
    virtual ~Sp_UpdateNickNameChangeDelegate() = default;
    virtual void onSp_UpdateNickNameChangeSuccess() = 0;
    // The server's result code, or -999 when there was no usable answer.
    virtual void onSp_UpdateNickNameChangeFail(int code) = 0;
};

// Changes the nickname for coins (MemberInfo::Coin, MemberInfo::NickName).
// -100: taken, -200: coins short.
class Sp_UpdateNickNameChange : public ServerCall {
public:
    Sp_UpdateNickNameChangeDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(Sp_UpdateNickNameChangeDelegate* delegate) { m_delegate = delegate; }

    void execute(const char* memberId, const char* nickName);

private:
    void handleReply(const Json::Value& reply) override;
    void handleFail(int code) override;

    Sp_UpdateNickNameChangeDelegate* m_delegate = nullptr; // not owned; the owner keeps this call until it answered
};
