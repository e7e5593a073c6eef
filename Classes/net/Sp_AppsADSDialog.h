#pragma once

#include "net/ServerCall.h"

class Sp_AppsADSDialogDelegate {
public:
    virtual ~Sp_AppsADSDialogDelegate() = default;
    virtual void onSp_AppsADSDialogSuccess() = 0;
    // The server's result code, or -999 when there was no usable answer.
    virtual void onSp_AppsADSDialogFail(int code) = 0;
};

// Entries of the recommended-app popup (AppsADSInfo::ADSDialogList).
class Sp_AppsADSDialog : public ServerCall {
public:
    Sp_AppsADSDialogDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(Sp_AppsADSDialogDelegate* delegate) { m_delegate = delegate; }

    void execute(const char* packageName);

private:
    void handleReply(const Json::Value& reply) override;
    void handleFail(int code) override;

    Sp_AppsADSDialogDelegate* m_delegate = nullptr; // not owned; the owner keeps this call until it answered
};
