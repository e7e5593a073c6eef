/*
 * Runs the start-up calls one after another, where each success handler counts its reply, then
 * builds and executes the next call. Any failure ends the run with its code, and the last success
 * ends it with code 0.
 */
#include "StartupChain.h"

namespace {

template <typename Call, typename Owner>
Call* startCall(std::unique_ptr<Call>& slot, Owner* owner)
{
    // A repeated run replaces the call left in the slot by the run before, and the slot keeps
    // ownership of the returned pointer.
    slot = std::make_unique<Call>();
    slot->setDelegate(owner);
    return slot.get();
}

} // namespace

StartupChain::StartupChain(std::string memberId, std::string packageName)
    : m_memberId(std::move(memberId))
    , m_packageName(std::move(packageName))
{
}

void StartupChain::start()
{
    m_finished = false;
    m_failCode = 0;
    m_replies = 0;
    startCall(m_appsNum, this)->execute();
}

void StartupChain::handled()
{
    ++m_replies;
    if (onReplyHandled)
        onReplyHandled();
}

void StartupChain::failed(int code)
{
    // The callback runs before the code and the finished flag are set, so a listener reading
    // finished() inside it still sees false.
    handled();
    m_failCode = code;
    m_finished = true;
}

void StartupChain::onSp_AppsNumSuccess()
{
    handled();
    startCall(m_apps, this)->execute(m_packageName.c_str());
}

void StartupChain::onSp_AppsSuccess()
{
    handled();
    startCall(m_memberInfo, this)->execute(m_memberId.c_str());
}

void StartupChain::onSp_MemberInfoSuccess()
{
    handled();
    startCall(m_info, this)->execute();
}

void StartupChain::onSp_InfoSuccess()
{
    handled();
    startCall(m_start, this)->execute(m_packageName.c_str());
}

void StartupChain::onSp_StartSuccess()
{
    handled();
    startCall(m_appsADS, this)->execute(m_packageName.c_str());
}

void StartupChain::onSp_AppsADSSuccess()
{
    handled();
    startCall(m_appsADSDialog, this)->execute(m_packageName.c_str());
}

void StartupChain::onSp_AppsADSDialogSuccess()
{
    handled();
    startCall(m_qList, this)->execute();
}

void StartupChain::onSp_QListSuccess()
{
    handled();
    m_finished = true;
}
