#pragma once

#include "net/ServerCall.h"

class Sp_UpdateShowAnswerDelegate {
public:
    virtual ~Sp_UpdateShowAnswerDelegate() = default;
    virtual void onSp_UpdateShowAnswerSuccess(int type) = 0;
    // The server's result code, or -999 when there was no usable answer.
    virtual void onSp_UpdateShowAnswerFail(int code) = 0;
};

// Pays for a hint (type 0) or an answer (type 1); the reply's balance replaces
// MemberInfo::Coin and the type comes back with the success. -100: coins short.
class Sp_UpdateShowAnswer : public ServerCall {
public:
    Sp_UpdateShowAnswerDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(Sp_UpdateShowAnswerDelegate* delegate) { m_delegate = delegate; }

    void execute(const char* memberId, int type);

private:
    void handleReply(const Json::Value& reply) override;
    void handleFail(int code) override;

    Sp_UpdateShowAnswerDelegate* m_delegate = nullptr; // not owned; the owner keeps this call until it answered
    int m_type = 0; // handed back on success
};
