/*
 * Carries requests from the game to the Java activity and routes the answers back. The Jni methods
 * are thin static wrappers that pick an entry of the JavaBridge table and pack its arguments,
 * while the instance keeps what must outlast a call, such as identity strings, the screen code and
 * the alert delegate. A dialog goes out through showAlertView, and its answer returns through
 * alertDone or alertCancel to the delegate stored last. Coin credits are handed on to
 * OfferWallCoinUpdate and InAppCoinUpdate.
 */
#include "app/KDEnvironment.h"

#include "app/JavaBridge.h"
#include "app/KDEnvironmentAlertDelegate.h"
#include "app/KDUtils.h"
#include "coins/InAppCoinUpdate.h"
#include "coins/OfferWallCoinUpdate.h"

// The screen-code table (back key, wait overlay, install credit) and exit
// live in KDEnvironmentScreens.cpp, next to the scenes they reach.

namespace {

KDEnvironment* s_instance = nullptr;

// Asks once; an empty answer (the activity not ready, or no such method) is
// asked again next time.
std::string cached(std::string& cache, const JniMethod& method)
{
    if (cache.empty())
        cache = JavaBridge::callString(method);
    return cache;
}

} // namespace

KDEnvironment* KDEnvironment::getInstance()
{
    if (!s_instance)
        s_instance = new KDEnvironment();
    return s_instance;
}

KDEnvironment::KDEnvironment() = default;

// Defined here because destroying the unique_ptr member needs the full OfferWallCoinUpdate type,
// which the header only declares.
KDEnvironment::~KDEnvironment() = default;

void KDEnvironment::releaseInstance()
{
    delete s_instance;
    s_instance = nullptr;
    // Purchases still waiting for the server end with the bridge that started them.
    InAppCoinUpdate::releaseAll();
}

// For callers that may run after releaseInstance, such as the destructor of an alert delegate,
// where getInstance would build a new bridge.
KDEnvironment* KDEnvironment::existingInstance()
{
    return s_instance;
}

void KDEnvironment::onKDEnvironmentIOSAlertDone(int tag)
{
    if (m_alertDelegate)
        m_alertDelegate->onKDEnvironmentAlertDone(tag);
}

void KDEnvironment::onKDEnvironmentIOSAlertCancel(int tag)
{
    if (m_alertDelegate)
        m_alertDelegate->onKDEnvironmentAlertCancel(tag);
}

bool KDEnvironment::getIsShowFail()
{
    return m_isShowFail;
}
void KDEnvironment::setIsShowFail(bool value)
{
    m_isShowFail = value;
}
bool KDEnvironment::getIsBGM()
{
    return m_isBGM;
}
void KDEnvironment::setIsBGM(bool value)
{
    m_isBGM = value;
}
int KDEnvironment::getCurSceneScreen()
{
    return m_curSceneScreen;
}
// Keep the code unchanged between showProgress and hideProgress: each looks up its layer and
// buttons from the code current at that moment.
void KDEnvironment::setCurSceneScreen(int code)
{
    m_curSceneScreen = code;
}

std::string KDEnvironment::getMemberID()
{
    return cached(m_memberID, JavaBridge::kGetMemberID);
}

std::string KDEnvironment::getVersion()
{
    return cached(m_version, JavaBridge::kGetVersion);
}

std::string KDEnvironment::getPackageName()
{
    return cached(m_packageName, JavaBridge::kGetPackageName);
}

void KDEnvironment::showAlertView(const char* title, const char* message, const char* confirmText,
                                  const char* cancelText, int tag, KDEnvironmentAlertDelegate* delegate)
{
    // Stored before the dialog opens, so an answer that comes back at once reaches the new
    // delegate. A null delegate also drops the one before it.
    m_alertDelegate = delegate;
    JniShowAlertDialog(title, message, confirmText, cancelText, tag);
}

void KDEnvironment::clearAlertDelegate(KDEnvironmentAlertDelegate* delegate)
{
    // The comparison matters: a delegate destroyed late must not remove a newer one that has since
    // opened its own dialog.
    if (m_alertDelegate == delegate)
        m_alertDelegate = nullptr;
}

// Passes the tag on unchanged. The delegate stays set after an answer, until another dialog
// replaces it or clearAlertDelegate removes it.
void KDEnvironment::alertDone(int tag)
{
    if (m_alertDelegate)
        m_alertDelegate->onKDEnvironmentAlertDone(tag);
}

void KDEnvironment::alertCancel(int tag)
{
    if (m_alertDelegate)
        m_alertDelegate->onKDEnvironmentAlertCancel(tag);
}

void KDEnvironment::showEventAlert()
{
    if (m_eventNotice.empty())
        return;
    // The notice is taken before the dialog opens, so an answer that comes
    // back at once cannot see it twice.
    const std::string notice = std::move(m_eventNotice);
    // A moved-from string has an unspecified value, so it is cleared to make the empty test above
    // hold next time.
    m_eventNotice.clear();
    // With a null delegate, the answer to this dialog is not reported to anyone.
    showAlertView("이벤트", notice.c_str(), "확인", "", 0, nullptr);
}

// Uses no member of the bridge, and must stay that way while it runs on a worker, since the
// members have no locking.
void KDEnvironment::soundPreload()
{
    KDUtils::stopBackgroundMusic();
    KDUtils::stopAllEffects();
    for (const char* effect :
         {"sounds/sound_btn_click_game.wav", "sounds/sound_btn_click.mp3", "sounds/sound_result_f.mp3",
          "sounds/sound_result_s.mp3", "sounds/sound_type3_fail.mp3", "sounds/sound_type3_success.wav",
          "sounds/sound_answer.mp3", "sounds/sound_invite_receive.mp3", "sounds/sound_game_result.mp3"})
        KDUtils::preloadEffect(effect);
    KDUtils::preloadBackgroundMusic("sounds/sound_game_matching.mp3");
}

void KDEnvironment::offerCoinUpdate(int coins, const std::string& message)
{
    if (!m_offerWallCoinUpdate)
        m_offerWallCoinUpdate = std::make_unique<OfferWallCoinUpdate>();
    m_offerWallCoinUpdate->coinUpdate(coins, message);
}

// The member ID comes from the cache, or from a fresh call to the activity while the cache is
// still empty.
void KDEnvironment::inAppCoinUpdate(const std::string& productId)
{
    // Each purchase is credited on its own and ends itself when the server answered.
    InAppCoinUpdate::start(getMemberID(), productId);
}

void KDEnvironment::JniAndroid_M_Authority()
{
    JavaBridge::callVoid(JavaBridge::kAndroid_M_Authority);
}

// False can mean that the activity answered false, that none is set, or that it lacks the method.
bool KDEnvironment::JniAndroidInit()
{
    return JavaBridge::callBoolean(JavaBridge::kAndroidInit);
}

void KDEnvironment::JniShowAlertDialog(const char* title, const char* message, const char* confirmText,
                                       const char* cancelText, int tag)
{
    // Building a std::string from a null pointer is undefined behaviour, so null becomes an empty
    // string first.
    auto text = [](const char* value) { return std::string(value ? value : ""); };
    // The order and types must match the signature in the table: four strings, then an int.
    JavaBridge::callVoid(JavaBridge::kShowAlertDialog,
                         {text(title), text(message), text(confirmText), text(cancelText), tag});
}

void KDEnvironment::JniAppExit()
{
    JavaBridge::callVoid(JavaBridge::kAppExit);
}

void KDEnvironment::JniShowAndroidMarket(const char* packageName)
{
    JavaBridge::callVoid(JavaBridge::kShowAndroidMarket, {std::string(packageName ? packageName : "")});
}

void KDEnvironment::JniShowAndroidMarketLinkUrl(const char* url)
{
    JavaBridge::callVoid(JavaBridge::kShowAndroidMarketLinkUrl, {std::string(url ? url : "")});
}

void KDEnvironment::JniShowNoticeWeb()
{
    JavaBridge::callVoid(JavaBridge::kShowNoticeWeb);
}

void KDEnvironment::JniShowAdBanner(bool show)
{
    // The bool must stay a bool: it selects the variant's jboolean alternative, which the "(Z)V"
    // signature expects.
    JavaBridge::callVoid(JavaBridge::kShowAdBanner, {show});
}

void KDEnvironment::JniAdmobInterstitialLoad()
{
    JavaBridge::callVoid(JavaBridge::kAdmobInterstitialLoad);
}

void KDEnvironment::JniShowFullBanner()
{
    JavaBridge::callVoid(JavaBridge::kShowFullBanner);
}

void KDEnvironment::JniShowOffer(int offerwall)
{
    // The braces make a list of one int argument, not a vector with that many elements.
    JavaBridge::callVoid(JavaBridge::kShowOffer, {offerwall});
}

// May create the bridge. A new one starts at screen code 1001, so the check is then sent.
void KDEnvironment::JniOfferWallPointCheck()
{
    // The question scene takes no offer credit; the check waits for the next screen.
    if (getInstance()->getCurSceneScreen() == 3001)
        return;
    JavaBridge::callVoid(JavaBridge::kOfferWallPointCheck);
}

void KDEnvironment::JniShowInApp(int pack)
{
    JavaBridge::callVoid(JavaBridge::kShowInApp, {pack});
}

void KDEnvironment::JniInstallCheck(const char* packageName)
{
    // A null name is sent as an empty string, as in the other wrappers that take text.
    JavaBridge::callVoid(JavaBridge::kInstallCheck, {std::string(packageName ? packageName : "")});
}

void KDEnvironment::JniInstallAppStart(const char* packageName)
{
    JavaBridge::callVoid(JavaBridge::kInstallAppStart, {std::string(packageName ? packageName : "")});
}
