/*
 * Forwards the game's calls to the Java activity that was set last, with kActivityClass as the
 * class. A missing activity and a method that is not found end alike: nothing happens, or the
 * caller gets false or an empty string, which it cannot tell from a real answer of that value.
 */
#include "app/JavaBridge.h"

#include <array>
#include <atomic>

namespace JavaBridge {

namespace {

std::atomic<JavaActivity*> s_activity{nullptr};

// The length is deduced from the list, so a method added to the header must be added here too for
// allMethods() to include it.
constexpr std::array kMethods{
    kAndroid_M_Authority,
    kAndroidInit,
    kGetMemberID,
    kGetVersion,
    kGetPackageName,
    kShowAlertDialog,
    kAppExit,
    kShowAndroidMarket,
    kShowAndroidMarketLinkUrl,
    kShowNoticeWeb,
    kShowAdBanner,
    kAdmobInterstitialLoad,
    kShowFullBanner,
    kShowOffer,
    kOfferWallPointCheck,
    kShowInApp,
    kInstallCheck,
    kInstallAppStart,
};

} // namespace

std::span<const JniMethod> allMethods()
{
    return kMethods;
}

void setActivity(JavaActivity* activity)
{
    s_activity.store(activity);
}

JavaActivity* activity()
{
    return s_activity.load();
}

void callVoid(const JniMethod& method, const std::vector<JniArgument>& args)
{
    // The pointer is read once, so the test and the call use the same activity even if setActivity
    // runs in between.
    if (JavaActivity* target = activity())
        target->callStaticVoidMethod(kActivityClass, method, args);
}

bool callBoolean(const JniMethod& method, const std::vector<JniArgument>& args)
{
    JavaActivity* target = activity();
    if (!target)
        return false;
    return target->callStaticBooleanMethod(kActivityClass, method, args).value_or(false);
}

std::string callString(const JniMethod& method, const std::vector<JniArgument>& args)
{
    JavaActivity* target = activity();
    if (!target)
        return {};
    return target->callStaticStringMethod(kActivityClass, method, args).value_or(std::string());
}

} // namespace JavaBridge
