#pragma once

#include "net/ServerCall.h"

class Sp_QListDelegate {
public:
    virtual ~Sp_QListDelegate() = default;
    virtual void onSp_QListSuccess() = 0;
    // The server's result code, or -999 when there was no usable answer.
    virtual void onSp_QListFail(int code) = 0;
};

// The whole question catalogue (StageInfo::stageInfoList).
class Sp_QList : public ServerCall {
public:
    Sp_QListDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(Sp_QListDelegate* delegate) { m_delegate = delegate; }

    void execute();

private:
    bool readReplyText(std::string_view body) override;
    void handleReply(const Json::Value& reply) override;
    void handleFail(int code) override;

    Sp_QListDelegate* m_delegate = nullptr; // not owned; the owner keeps this call until it answered
};
