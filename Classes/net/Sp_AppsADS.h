#pragma once

#include "net/ServerCall.h"

class Sp_AppsADSDelegate {
public:
    virtual ~Sp_AppsADSDelegate() = default;
    virtual void onSp_AppsADSSuccess() = 0;
    // The server's result code, or -999 when there was no usable answer.
    virtual void onSp_AppsADSFail(int code) = 0;
};

// Entries of the notice image popup (AppsADSInfo::ADSList).
class Sp_AppsADS : public ServerCall {
public:
    Sp_AppsADSDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(Sp_AppsADSDelegate* delegate) { m_delegate = delegate; }

    void execute(const char* packageName);

private:
    void handleReply(const Json::Value& reply) override;
    void handleFail(int code) override;

    Sp_AppsADSDelegate* m_delegate = nullptr; // not owned; the owner keeps this call until it answered
};
