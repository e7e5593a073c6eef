#pragma once

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

// A value passed to a static method of the Java activity: jboolean, jint or
// a Java string made from UTF-8 text.
using JniArgument = std::variant<bool, int, std::string>;

// One static method of the Java activity, as JNI looks it up.
struct JniMethod {
    const char* name;
    const char* signature;
};

// The Java activity seen from the native side. A method it does not have is
// "not found", as GetStaticMethodID would report it: the call does nothing and
// returns false or no value. On Android this is implemented over JNIEnv; on
// the desktop and headless it is the host.
class JavaActivity {
public:
    virtual ~JavaActivity() = default;

    // Returns false when the method cannot be found.
    virtual bool callStaticVoidMethod(const char* className, const JniMethod& method,
                                      const std::vector<JniArgument>& args) = 0;
    // No value when the method cannot be found.
    virtual std::optional<bool> callStaticBooleanMethod(const char* className, const JniMethod& method,
                                                        const std::vector<JniArgument>& args) = 0;
    virtual std::optional<std::string> callStaticStringMethod(const char* className, const JniMethod& method,
                                                              const std::vector<JniArgument>& args) = 0;
};

// The table of every static method the game calls on the Java activity, and
// the one place that calls them. Nothing else in the game talks to the
// activity: a JNI build implements `JavaActivity`, not a second table.
namespace JavaBridge {

inline constexpr const char* kActivityClass = "org/brightleaf/quiz/BrightleafActivity";

inline constexpr JniMethod kAndroid_M_Authority{"JniAndroid_M_Authority", "()V"};
inline constexpr JniMethod kAndroidInit{"JniAndroidInit", "()Z"};
inline constexpr JniMethod kGetMemberID{"JniGetMemberID", "()Ljava/lang/String;"};
inline constexpr JniMethod kGetVersion{"JniGetVersion", "()Ljava/lang/String;"};
inline constexpr JniMethod kGetPackageName{"JniGetPackageName", "()Ljava/lang/String;"};
inline constexpr JniMethod kShowAlertDialog{
    "JniShowAlertDialog", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V"};
inline constexpr JniMethod kAppExit{"JniAppExit", "()V"};
inline constexpr JniMethod kShowAndroidMarket{"JniShowAndroidMarket", "(Ljava/lang/String;)V"};
inline constexpr JniMethod kShowAndroidMarketLinkUrl{"JniShowAndroidMarketLinkUrl", "(Ljava/lang/String;)V"};
inline constexpr JniMethod kShowNoticeWeb{"JniShowNoticeWeb", "()V"};
inline constexpr JniMethod kShowAdBanner{"JniShowAdBanner", "(Z)V"};
inline constexpr JniMethod kAdmobInterstitialLoad{"JniAdmobInterstitialLoad", "()V"};
inline constexpr JniMethod kShowFullBanner{"JniShowFullBanner", "()V"};
inline constexpr JniMethod kShowOffer{"JniShowOffer", "(I)V"};
inline constexpr JniMethod kOfferWallPointCheck{"JniOfferWallPointCheck", "()V"};
inline constexpr JniMethod kShowInApp{"JniShowInApp", "(I)V"};
inline constexpr JniMethod kInstallCheck{"JniInstallCheck", "(Ljava/lang/String;)V"};
inline constexpr JniMethod kInstallAppStart{"JniInstallAppStart", "(Ljava/lang/String;)V"};

// Every method above, in the order of the table.
std::span<const JniMethod> allMethods();

// Not owned; the host outlives the game. Null: every call is "not found".
void setActivity(JavaActivity* activity);
JavaActivity* activity();

void callVoid(const JniMethod& method, const std::vector<JniArgument>& args = {});
// False when the method cannot be found.
bool callBoolean(const JniMethod& method, const std::vector<JniArgument>& args = {});
// Empty when the method cannot be found.
std::string callString(const JniMethod& method, const std::vector<JniArgument>& args = {});

} // namespace JavaBridge
