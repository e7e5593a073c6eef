#pragma once

#include "app/KDEnvironmentIOSAlertDelegate.h"

#include <memory>
#include <string>

class KDEnvironmentAlertDelegate;
class OfferWallCoinUpdate;

// The bridge between the game and the Java activity that hosts it: device
// identity, native dialogs, store pages, ads, offers, purchases and exit, and
// the screen state those paths need. The current screen code decides what the
// back key does, which buttons the wait overlay switches off and which layer
// a platform callback reaches. Engine thread only, except `soundPreload`.
class KDEnvironment : public KDEnvironmentIOSAlertDelegate {
public:
    static KDEnvironment* getInstance();
    static void releaseInstance();
    // The instance if it exists; never creates it.
    static KDEnvironment* existingInstance();

    void onKDEnvironmentIOSAlertDone(int tag) override;
    void onKDEnvironmentIOSAlertCancel(int tag) override;
    virtual bool getIsShowFail();
    virtual void setIsShowFail(bool value);
    virtual bool getIsBGM();
    virtual void setIsBGM(bool value);
    virtual int getCurSceneScreen();
    virtual void setCurSceneScreen(int code);

    // Identity, asked of the Java activity once; an empty answer is asked again next time.
    std::string getMemberID();
    std::string getVersion();
    std::string getPackageName();

    // Opens a native dialog; its answer goes to `delegate` (not owned, may be
    // null). Each call replaces the delegate of the dialog before.
    void showAlertView(const char* title, const char* message, const char* confirmText, const char* cancelText, int tag,
                       KDEnvironmentAlertDelegate* delegate);
    // Forgets `delegate` if it is the one waiting for an answer.
    void clearAlertDelegate(KDEnvironmentAlertDelegate* delegate);
    KDEnvironmentAlertDelegate* alertDelegate() const { return m_alertDelegate; }
    void alertDone(int tag);
    void alertCancel(int tag);

    // Shows the pending event notice once, if there is one.
    void showEventAlert();
    void setEventNotice(const std::string& notice) { m_eventNotice = notice; }
    const std::string& eventNotice() const { return m_eventNotice; }

    // The wait overlay over the current screen.
    void showProgress();
    void hideProgress();

    // Stops the sounds and preloads the game's effects; runs on the loading scene's worker.
    void soundPreload();

    // Credits from the platform, through the server: offerwall or video
    // coins, and a completed coin-pack purchase.
    void offerCoinUpdate(int coins, const std::string& message);
    void inAppCoinUpdate(const std::string& productId);
    // The house offerwall open on the current screen credits its pending install.
    void installCheckCoinUpdate();

    // The back-key action of the current screen code.
    void backPressed();

    // Ends the engine's main loop.
    void exit();

    bool startPopupsShown = false;
    bool wentToBackground = false;

    // Calls into the Java activity, one per static method of its table.
    static void JniAndroid_M_Authority();
    static bool JniAndroidInit();
    static void JniShowAlertDialog(const char* title, const char* message, const char* confirmText,
                                   const char* cancelText, int tag);
    static void JniAppExit();
    static void JniShowAndroidMarket(const char* packageName);
    static void JniShowAndroidMarketLinkUrl(const char* url);
    static void JniShowNoticeWeb();
    static void JniShowAdBanner(bool show);
    static void JniAdmobInterstitialLoad();
    static void JniShowFullBanner();
    static void JniShowOffer(int offerwall);
    // Not sent while the question scene (screen code 3001) is showing.
    static void JniOfferWallPointCheck();
    static void JniShowInApp(int pack);
    static void JniInstallCheck(const char* packageName);
    static void JniInstallAppStart(const char* packageName);

    // The wait spinner's tag on the screen's main layer.
    static constexpr int kProgressTag = 900001;

private:
    KDEnvironment();
    ~KDEnvironment() override;

    bool m_isShowFail = false;
    bool m_isBGM = true;
    int m_curSceneScreen = 1001;
    std::string m_eventNotice;
    KDEnvironmentAlertDelegate* m_alertDelegate = nullptr; // not owned; cleared when the delegate goes away
    std::string m_packageName;
    std::string m_memberID;
    std::string m_version;
    std::unique_ptr<OfferWallCoinUpdate> m_offerWallCoinUpdate; // made by the first offer credit, then reused
};
