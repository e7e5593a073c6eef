#pragma once

#include "net/ServerCall.h"

class Sp_StartDelegate {
public:
    virtual ~Sp_StartDelegate() = default;
    virtual void onSp_StartSuccess() = 0;
    // The server's result code, or -999 when there was no usable answer.
    virtual void onSp_StartFail(int code) = 0;
};

// The start notices (StartInfo). Its flags only ever turn on within one run.
class Sp_Start : public ServerCall {
public:
    Sp_StartDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(Sp_StartDelegate* delegate) { m_delegate = delegate; }

    void execute(const char* packageName);

private:
    void handleReply(const Json::Value& reply) override;
    void handleFail(int code) override;

    Sp_StartDelegate* m_delegate = nullptr; // not owned; the owner keeps this call until it answered
};
