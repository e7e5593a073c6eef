#pragma once

#include "net/NetManagerDelegate.h"

#include <memory>
#include <string>

namespace Json {
class Value;
}

class NetManager;

class Sp_KDOfferwallListDelegate {
public:
    virtual ~Sp_KDOfferwallListDelegate() = default;
    virtual void onSp_KDOfferwallListSuccess(int mode) = 0;
    // The server's result code, or -999 when there was no usable answer.
    virtual void onSp_KDOfferwallListFail(int code, int mode) = 0;
};

// The house offerwall's one server call, in three modes: fetch the offers
// (5491), check that the player may still earn one (5492), credit one (5493).
// The replies edit KDOfferwallInfo's list: a fetch replaces it, a passed
// check marks the offer as waiting for its install, a refused check (-300)
// drops the offer. Every value travels Base64-encoded.
class Sp_KDOfferwallList : public NetManagerDelegate {
public:
    static constexpr int kModeList = 5491;
    static constexpr int kModeCheck = 5492;
    static constexpr int kModeCoinUpdate = 5493;
    // The player is not a first-time user of that app.
    static constexpr int kNotFirstTimeUser = -300;

    Sp_KDOfferwallList();
    ~Sp_KDOfferwallList() override;
    Sp_KDOfferwallList(const Sp_KDOfferwallList&) = delete;
    Sp_KDOfferwallList& operator=(const Sp_KDOfferwallList&) = delete;

    Sp_KDOfferwallListDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(Sp_KDOfferwallListDelegate* delegate) { m_delegate = delegate; }

    void execute(const char* memberId, const char* memberTable, int mode);
    void executeCheck(const char* memberId, const char* memberTable, const char* imt, int mode);
    void executeCoinUpdate(const char* memberId, const char* memberTable, int coin, const char* imt, int mode);

    int getMode() const { return m_mode; }

    void onSuccess(const char* body) override;
    void onFail() override;

private:
    NetManager* newManager(int mode);
    void readList(const Json::Value& reply);

    Sp_KDOfferwallListDelegate* m_delegate = nullptr; // not owned; the layer deletes this call before it goes
    std::unique_ptr<NetManager> m_manager;
    int m_mode = 0;
};
