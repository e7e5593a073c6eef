#pragma once

#include "net/ServerCall.h"

class Sp_KDOfferwallFirstDownCheckDelegate {
public:
    virtual ~Sp_KDOfferwallFirstDownCheckDelegate() = default;
    // 1: the member has not been paid for that app yet; -1: it has.
    virtual void onSp_KDOfferwallFirstDownCheckSuccess(int result) = 0;
    // Any other result code, or -999 when there was no usable answer.
    virtual void onSp_KDOfferwallFirstDownCheckFail(int code) = 0;
};

// Asks whether this member is a first-time user of the app with the member
// table `table`. No screen of the game starts it today; it is kept for the
// promotions that need it.
class Sp_KDOfferwallFirstDownCheck : public ServerCall {
public:
    static constexpr int kNotFirstDownload = -1;

    Sp_KDOfferwallFirstDownCheckDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(Sp_KDOfferwallFirstDownCheckDelegate* delegate) { m_delegate = delegate; }

    void execute(const char* memberId, const char* table);

private:
    void handleReply(const Json::Value& reply) override;
    void handleFail(int code) override;

    Sp_KDOfferwallFirstDownCheckDelegate* m_delegate =
        nullptr; // not owned; the owner keeps this call until it answered
};
