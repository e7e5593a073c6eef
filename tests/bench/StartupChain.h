/*
 * Declares an object that is the delegate of every call it makes, so each reply comes back to it
 * and drives the next step. It owns the calls, the two strings sent with some of them, and the
 * progress that callers poll or follow through a callback. One start() leads to one finish, by a
 * failure or by the last success.
 */
#pragma once

#include "net/Sp_Apps.h"
#include "net/Sp_AppsADS.h"
#include "net/Sp_AppsADSDialog.h"
#include "net/Sp_AppsNum.h"
#include "net/Sp_Info.h"
#include "net/Sp_MemberInfo.h"
#include "net/Sp_QList.h"
#include "net/Sp_Start.h"

#include <functional>
#include <memory>
#include <string>

// The eight start-up calls chained as the loading scene chains them: each
// started by the success of the one before, on the real call classes.
class StartupChain : public Sp_AppsNumDelegate,
                     public Sp_AppsDelegate,
                     public Sp_MemberInfoDelegate,
                     public Sp_InfoDelegate,
                     public Sp_StartDelegate,
                     public Sp_AppsADSDelegate,
                     public Sp_AppsADSDialogDelegate,
                     public Sp_QListDelegate {
public:
    StartupChain(std::string memberId, std::string packageName);

    // Resets the progress and executes the first call; the later calls follow from the replies.
    void start();
    // Turns true on the last success or on a failure, so read failCode() as well to tell the two
    // apart.
    bool finished() const { return m_finished; }
    // The first fail code, 0 while none.
    int failCode() const { return m_failCode; }
    // Failures count too: a full run ends at 8, while a failure of the third call ends at 3.
    int repliesHandled() const { return m_replies; }
    // Called on the engine thread each time a reply was handled.
    std::function<void()> onReplyHandled;

    void onSp_AppsNumSuccess() override;
    void onSp_AppsNumFail(int code) override { failed(code); }
    void onSp_AppsSuccess() override;
    void onSp_AppsFail(int code) override { failed(code); }
    void onSp_MemberInfoSuccess() override;
    void onSp_MemberInfoFail(int code) override { failed(code); }
    void onSp_InfoSuccess() override;
    void onSp_InfoFail(int code) override { failed(code); }
    void onSp_StartSuccess() override;
    void onSp_StartFail(int code) override { failed(code); }
    void onSp_AppsADSSuccess() override;
    void onSp_AppsADSFail(int code) override { failed(code); }
    void onSp_AppsADSDialogSuccess() override;
    void onSp_AppsADSDialogFail(int code) override { failed(code); }
    void onSp_QListSuccess() override;
    void onSp_QListFail(int code) override { failed(code); }

private:
    void handled();
    void failed(int code);

    std::string m_memberId;
    std::string m_packageName;
    bool m_finished = false;
    int m_failCode = 0;
    int m_replies = 0;

    // Declared in chain order. Each stays null until the chain first reaches it and is kept after
    // its reply.
    std::unique_ptr<Sp_AppsNum> m_appsNum;
    std::unique_ptr<Sp_Apps> m_apps;
    std::unique_ptr<Sp_MemberInfo> m_memberInfo;
    std::unique_ptr<Sp_Info> m_info;
    std::unique_ptr<Sp_Start> m_start;
    std::unique_ptr<Sp_AppsADS> m_appsADS;
    std::unique_ptr<Sp_AppsADSDialog> m_appsADSDialog;
    std::unique_ptr<Sp_QList> m_qList;
};
