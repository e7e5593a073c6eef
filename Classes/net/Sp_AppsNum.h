#pragma once

#include "net/ServerCall.h"

class Sp_AppsNumDelegate {
public:
    virtual ~Sp_AppsNumDelegate() = default;
    virtual void onSp_AppsNumSuccess() = 0;
    // The server's result code, or -999 when there was no usable answer.
    virtual void onSp_AppsNumFail(int code) = 0;
};

// The number of the maker's other apps the main menu shows (AppsInfo::AppsNum).
class Sp_AppsNum : public ServerCall {
public:
    Sp_AppsNumDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(Sp_AppsNumDelegate* delegate) { m_delegate = delegate; }

    void execute();

private:
    void handleReply(const Json::Value& reply) override;
    void handleFail(int code) override;

    Sp_AppsNumDelegate* m_delegate = nullptr; // not owned; the owner keeps this call until it answered
};
