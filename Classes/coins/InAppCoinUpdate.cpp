#include "coins/InAppCoinUpdate.h"

#include "app/KDEnvironment.h"
#include "app/KDUtils.h"
#include "coins/KDCoinRefresh.h"

#include <algorithm>
#include <vector>

namespace {

// The updates whose calls have not answered yet. They own themselves in the
// sense of the game (each ends when its call ends); the list only lets the
// process end without leaving one behind.
std::vector<std::unique_ptr<InAppCoinUpdate>>& live()
{
    static std::vector<std::unique_ptr<InAppCoinUpdate>> updates;
    return updates;
}

} // namespace

InAppCoinUpdate* InAppCoinUpdate::start(const std::string& memberId, const std::string& productId)
{
    live().push_back(std::unique_ptr<InAppCoinUpdate>(new InAppCoinUpdate()));
    InAppCoinUpdate* update = live().back().get();
    update->execute(memberId.c_str(), productId.c_str());
    return update;
}

void InAppCoinUpdate::releaseAll()
{
    // Moved out first: a destructor must not find the list half cleared.
    auto updates = std::move(live());
    live().clear();
    updates.clear();
}

int InAppCoinUpdate::pendingCount()
{
    return static_cast<int>(live().size());
}

InAppCoinUpdate::~InAppCoinUpdate() = default;

void InAppCoinUpdate::execute(const char* memberId, const char* productId)
{
    m_request = std::make_unique<Sp_UpdateCoinInApp>();
    m_request->setDelegate(this);
    m_request->execute(memberId, productId);
}

void InAppCoinUpdate::onSp_UpdateCoinInAppSuccess(int coinsAdded)
{
    KDEnvironment* environment = KDEnvironment::getInstance();
    environment->hideProgress();
    const std::string message = "결제완료\n" + KDUtils::to_string(coinsAdded) + "코인 획득.";
    environment->showAlertView("", message.c_str(), "확인", "", 0, nullptr);
    KDCoinRefresh::refreshAfterCredit();
    finish();
}

void InAppCoinUpdate::onSp_UpdateCoinInAppFail(int)
{
    KDEnvironment::getInstance()->hideProgress();
    finish();
}

void InAppCoinUpdate::finish()
{
    auto& updates = live();
    auto found = std::find_if(updates.begin(), updates.end(),
                              [this](const std::unique_ptr<InAppCoinUpdate>& update) { return update.get() == this; });
    if (found == updates.end())
        return;
    // Taken out of the list before it is destroyed, so the list is whole
    // while its destructor runs.
    std::unique_ptr<InAppCoinUpdate> self = std::move(*found);
    updates.erase(found);
}
