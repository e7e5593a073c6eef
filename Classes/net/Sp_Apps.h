#pragma once

#include "net/ServerCall.h"

class Sp_AppsDelegate {
public:
    virtual ~Sp_AppsDelegate() = default;
    virtual void onSp_AppsSuccess() = 0;
    // The server's result code, or -999 when there was no usable answer.
    virtual void onSp_AppsFail(int code) = 0;
};

// The maker's other apps, for the main menu's strip (AppsInfo::AppsList).
class Sp_Apps : public ServerCall {
public:
    Sp_AppsDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(Sp_AppsDelegate* delegate) { m_delegate = delegate; }

    void execute(const char* packageName);

private:
    void handleReply(const Json::Value& reply) override;
    void handleFail(int code) override;

    Sp_AppsDelegate* m_delegate = nullptr; // not owned; the owner keeps this call until it answered
};
