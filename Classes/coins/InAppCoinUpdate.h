#pragma once

#include "net/Sp_UpdateCoinInApp.h"

#include <memory>
#include <string>

// Credits one completed coin-pack purchase: the server adds the pack's coins,
// the player gets an alert and the coin label of the screen showing is
// refreshed. One is made per reported purchase, so purchases reported in
// quick succession are credited independently; each ends itself when its
// call has answered. It does not depend on the shop still being open.
class InAppCoinUpdate : public Sp_UpdateCoinInAppDelegate {
public:
    // Makes an update that lives until its call has answered (or until
    // releaseAll), and starts it.
    static InAppCoinUpdate* start(const std::string& memberId, const std::string& productId);
    // Ends every update still waiting; for the end of the process.
    static void releaseAll();
    static int pendingCount();

    ~InAppCoinUpdate() override;

    void execute(const char* memberId, const char* productId);

    void onSp_UpdateCoinInAppSuccess(int coinsAdded) override;
    // Only hides the progress indicator: nothing is credited or retried.
    void onSp_UpdateCoinInAppFail(int code) override;

private:
    InAppCoinUpdate() = default;
    // Destroys this object and its call; nothing may touch it afterwards.
    void finish();

    std::unique_ptr<Sp_UpdateCoinInApp> m_request;
};
