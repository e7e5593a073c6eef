#pragma once

#include "net/ServerCall.h"

class Sp_UpdateStageDelegate {
public:
    virtual ~Sp_UpdateStageDelegate() = default;
    virtual void onSp_UpdateStageSuccess() = 0;
    // The server's result code, or -999 when there was no usable answer.
    virtual void onSp_UpdateStageFail(int code) = 0;
};

// Records that the player cleared the highest stage; the server answers with
// the new one (MemberInfo::CurStage). No stage number is sent.
class Sp_UpdateStage : public ServerCall {
public:
    Sp_UpdateStageDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(Sp_UpdateStageDelegate* delegate) { m_delegate = delegate; }

    void execute(const char* memberId);

private:
    void handleReply(const Json::Value& reply) override;
    void handleFail(int code) override;

    Sp_UpdateStageDelegate* m_delegate = nullptr; // not owned; the owner keeps this call until it answered
};
