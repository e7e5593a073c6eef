#include "platform/host/Host.h"

#include "app/KDBase64.h"
#include "app/NativeCallbacks.h"
#include "engine/base/FileUtils.h"
#include "engine/base/TaskQueue.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

#include <json/json.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <utility>

#ifndef BRIGHTLEAF_VERSION_CODE
#define BRIGHTLEAF_VERSION_CODE "1"
#endif

namespace {

// The host's own files live in a hidden folder of the data dir: the game
// writes downloaded pictures into the data dir under names the server picks,
// and refuses hidden ones, so no download can replace the player's identity.
constexpr const char* kHostFolder = ".host/";
constexpr const char* kProfileFile = "profile.json";
// Where earlier builds kept the profile, beside the pictures.
constexpr const char* kLegacyProfileFile = "host_profile.json";

std::string key(const JniMethod& method)
{
    return std::string(method.name) + method.signature;
}

std::string randomMemberId()
{
    std::random_device device;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string id;
    for (int i = 0; i < 16; ++i)
        id += "0123456789abcdef"[digit(device)];
    return id;
}

const std::string& stringArg(const std::vector<JniArgument>& args, size_t i)
{
    static const std::string empty;
    if (i < args.size())
        if (const auto* text = std::get_if<std::string>(&args[i]))
            return *text;
    return empty;
}

int intArg(const std::vector<JniArgument>& args, size_t i)
{
    if (i < args.size())
        if (const auto* value = std::get_if<int>(&args[i]))
            return *value;
    return 0;
}

bool boolArg(const std::vector<JniArgument>& args, size_t i)
{
    if (i < args.size())
        if (const auto* value = std::get_if<bool>(&args[i]))
            return *value;
    return false;
}

} // namespace

Host::Host(HostOptions options, std::function<double()> clock)
    : m_options(std::move(options))
    , m_clock(std::move(clock))
{
    m_sandbox.autoStart = m_options.autoStart;
    m_sandbox.androidInit = m_options.androidInit;
    m_versionCode = m_options.versionCode.empty() ? BRIGHTLEAF_VERSION_CODE : m_options.versionCode;
    loadOrMakeMemberId();
    installHandlers();
}

Host::~Host()
{
    *m_alive = false;
}

namespace {

// The member id kept in a profile file; empty when there is none or it is unreadable.
std::string memberIdIn(const std::string& path)
{
    const auto text = engine::FileUtils::getInstance().getStringFromFile(path);
    if (!text)
        return {};
    Json::Value profile;
    std::istringstream in(*text);
    Json::CharReaderBuilder reader;
    std::string errors;
    if (!Json::parseFromStream(reader, in, &profile, &errors) || !profile.isObject() || !profile["memberId"].isString())
        return {};
    return profile["memberId"].asString();
}

bool writeProfile(const std::string& folder, const std::string& memberId)
{
    Json::Value profile(Json::objectValue);
    profile["memberId"] = memberId;
    Json::StreamWriterBuilder writer;
    const std::string text = Json::writeString(writer, profile) + "\n";
    const auto& files = engine::FileUtils::getInstance();
    return files.createDirectories(folder)
        && files.writeDataToFileAtomically(folder + kProfileFile, text.data(), text.size());
}

} // namespace

std::string Host::profilePath(const std::string& dataDir)
{
    return dataDir + kHostFolder + kProfileFile;
}

void Host::loadOrMakeMemberId()
{
    if (!m_options.memberId.empty()) {
        m_memberId = m_options.memberId;
        return;
    }
    const std::string folder = m_options.dataDir + kHostFolder;
    m_memberId = memberIdIn(folder + kProfileFile);
    if (!m_memberId.empty())
        return;

    // A profile of an earlier build moves into the host's folder, so the
    // player stays the same member.
    const std::string legacy = m_options.dataDir + kLegacyProfileFile;
    m_memberId = memberIdIn(legacy);
    if (!m_memberId.empty()) {
        if (writeProfile(folder, m_memberId))
            std::remove(legacy.c_str());
        return;
    }

    // A new device: its id is made once and kept, so the player stays the same
    // player on the game server from run to run.
    m_memberId = randomMemberId();
    writeProfile(folder, m_memberId);
}

void Host::installHandlers()
{
    using namespace JavaBridge;
    auto on = [this](const JniMethod& method, Handler handler) { m_handlers[key(method)] = std::move(handler); };

    on(kAndroid_M_Authority, [this](auto&) {
        if (m_sandbox.autoStart)
            deliver("NativeJniGameStart", {}, [] { NativeJniGameStart(); });
    });
    on(kAndroidInit, [this](auto&) { m_booleanResult = m_sandbox.androidInit; });
    on(kGetMemberID, [this](auto&) { m_stringResult = m_memberId; });
    on(kGetVersion, [this](auto&) { m_stringResult = m_versionCode; });
    on(kGetPackageName, [this](auto&) { m_stringResult = m_options.packageName; });
    on(kShowAlertDialog, [this](auto& args) {
        m_dialogs.open(
            {intArg(args, 4), stringArg(args, 0), stringArg(args, 1), stringArg(args, 2), stringArg(args, 3)});
    });
    on(kAppExit, [this](auto&) { m_sandbox.exitRequested = true; });
    // Visiting an app's store page is as close as the sandbox comes to
    // installing it.
    on(kShowAndroidMarket, [this](auto& args) { m_sandbox.installed.insert(stringArg(args, 0)); });
    on(kShowAndroidMarketLinkUrl, [](auto&) {});
    on(kShowNoticeWeb, [](auto&) {});
    on(kShowAdBanner, [this](auto& args) { m_sandbox.bannerShown = boolArg(args, 0); });
    on(kAdmobInterstitialLoad, [this](auto&) { m_sandbox.interstitialLoaded = true; });
    on(kShowFullBanner, [this](auto&) {
        if (!m_sandbox.interstitialLoaded)
            return;
        m_sandbox.interstitialLoaded = false;
        ++m_sandbox.interstitialsShown;
    });
    // The ad network's card stays over the game until the player finishes
    // or leaves it.
    on(kShowOffer, [this](auto& args) {
        HostStoreSheet sheet;
        sheet.kind = intArg(args, 0) == 1 ? HostStoreSheet::Kind::Video : HostStoreSheet::Kind::Offerwall;
        sheet.coins = m_sandbox.offerCredit.coins;
        sheet.name = m_sandbox.offerCredit.name;
        m_storeSheets.open(std::move(sheet));
    });
    on(kOfferWallPointCheck, [this](auto&) {
        if (m_sandbox.pendingOfferCoins <= 0)
            return;
        const int coins = m_sandbox.pendingOfferCoins;
        std::string name = m_sandbox.pendingOfferName;
        m_sandbox.pendingOfferCoins = 0;
        m_sandbox.pendingOfferName.clear();
        deliver("NativeJniOfferCoinUpdate", {coins, name}, [coins, name] { NativeJniOfferCoinUpdate(coins, name); });
    });
    on(kShowInApp, [this](auto& args) {
        const int pack = intArg(args, 0);
        if (pack < 0 || pack >= static_cast<int>(m_sandbox.products.size()))
            return;
        // The store's own purchase sheet waits for the player's answer.
        HostStoreSheet sheet;
        sheet.kind = HostStoreSheet::Kind::Purchase;
        sheet.pack = pack;
        sheet.product = m_sandbox.products[static_cast<size_t>(pack)];
        m_storeSheets.open(std::move(sheet));
    });
    on(kInstallCheck, [this](auto& args) {
        if (m_sandbox.installed.count(stringArg(args, 0)))
            deliver("NativeJniInstallCheckCoinUpdate", {}, [] { NativeJniInstallCheckCoinUpdate(); });
    });
    on(kInstallAppStart, [](auto&) {});
}

const Host::Handler* Host::handlerFor(const char* className, const JniMethod& method) const
{
    if (!className || std::string(className) != JavaBridge::kActivityClass)
        return nullptr;
    const auto found = m_handlers.find(key(method));
    return found == m_handlers.end() ? nullptr : &found->second;
}

bool Host::callStaticVoidMethod(const char* className, const JniMethod& method, const std::vector<JniArgument>& args)
{
    const Handler* handler = handlerFor(className, method);
    if (!handler)
        return false;
    record(method.name, args);
    (*handler)(args);
    return true;
}

std::optional<bool> Host::callStaticBooleanMethod(const char* className, const JniMethod& method,
                                                  const std::vector<JniArgument>& args)
{
    const Handler* handler = handlerFor(className, method);
    if (!handler)
        return std::nullopt;
    record(method.name, args);
    m_booleanResult.reset();
    (*handler)(args);
    return std::exchange(m_booleanResult, std::nullopt);
}

std::optional<std::string> Host::callStaticStringMethod(const char* className, const JniMethod& method,
                                                        const std::vector<JniArgument>& args)
{
    const Handler* handler = handlerFor(className, method);
    if (!handler)
        return std::nullopt;
    record(method.name, args);
    m_stringResult.reset();
    (*handler)(args);
    return std::exchange(m_stringResult, std::nullopt);
}

bool Host::answerDialog(DialogButton button)
{
    const auto dialog = m_dialogs.closeNewest();
    if (!dialog)
        return false;
    // The press is a platform event between two frames: it reaches the game at once.
    const int tag = dialog->tag;
    if (button == DialogButton::Confirm) {
        record("NativeJniAlertDialogDone", {tag});
        NativeJniAlertDialogDone(tag);
    } else {
        record("NativeJniAlertDialogCancel", {tag});
        NativeJniAlertDialogCancel(tag);
    }
    return true;
}

bool Host::answerStoreSheet(DialogButton button)
{
    const auto sheet = m_storeSheets.closeNewest();
    if (!sheet)
        return false;
    if (button == DialogButton::Cancel)
        return true;
    switch (sheet->kind) {
    case HostStoreSheet::Kind::Purchase:
        completePurchase(sheet->product);
        break;
    case HostStoreSheet::Kind::Video: {
        // A rewarded video reports its reward as soon as it has been watched.
        const int coins = sheet->coins;
        const std::string name = sheet->name;
        deliver("NativeJniOfferCoinUpdate", {coins, name}, [coins, name] { NativeJniOfferCoinUpdate(coins, name); });
        break;
    }
    case HostStoreSheet::Kind::Offerwall:
        // An offerwall's points are reported by the next point check.
        m_sandbox.pendingOfferCoins += sheet->coins;
        m_sandbox.pendingOfferName = sheet->name;
        break;
    }
    return true;
}

void Host::completePurchase(const std::string& product)
{
    if (m_options.storeUrl.empty()) {
        reportPurchase(product);
        return;
    }
    // The store keeps its own record of the paid order, which the game
    // server redeems when the game reports the purchase; a store that could
    // not record it reports nothing, as a failed purchase.
    KDBase64* base64 = KDBase64::getInstance();
    const std::string body =
        "MemberID=" + base64->Base64Encode(m_memberId) + "&ProductId=" + base64->Base64Encode(product);
    auto* request = new engine::HttpRequest();
    request->setUrl(m_options.storeUrl + "Store/Purchase.jsp");
    request->setRequestType(engine::HttpRequest::Type::Post);
    request->setHeaders({"Content-Type: application/x-www-form-urlencoded; charset=utf-8"});
    request->setRequestData(body.data(), body.size());
    request->setResponseCallback([this, alive = m_alive, product](engine::HttpClient*, engine::HttpResponse* response) {
        if (!*alive || !response || !response->isSucceed())
            return;
        const std::vector<char>& data = response->getResponseData();
        Json::Value reply;
        Json::CharReaderBuilder reader;
        std::string errors;
        std::istringstream in(std::string(data.begin(), data.end()));
        if (!Json::parseFromStream(reader, in, &reply, &errors) || !reply.isObject() || !reply["result"].isInt()
            || reply["result"].asInt() != 1)
            return;
        reportPurchase(product);
    });
    engine::HttpClient::getInstance()->sendImmediate(request);
    request->release();
}

void Host::reportPurchase(const std::string& product)
{
    // The game waits behind its progress overlay until the credit of the
    // bought pack arrives.
    deliver("NativeJniInAppShowProgress", {}, [] { NativeJniInAppShowProgress(); });
    deliver("NativeJniInAppCoinUpdate", {product}, [product] { NativeJniInAppCoinUpdate(product); });
}

void Host::pressBack()
{
    if (m_dispatchBackKey && m_dispatchBackKey())
        return;
    record("NativeJniOnBackPressed", {});
    NativeJniOnBackPressed();
}

bool Host::logHolds(const std::string& method) const
{
    for (const HostCall& call : m_log)
        if (call.method == method)
            return true;
    return false;
}

void Host::record(const std::string& method, const std::vector<JniArgument>& args)
{
    m_log.push_back({method, args, m_clock ? m_clock() : 0.0});
}

void Host::deliver(const std::string& callback, std::vector<JniArgument> args, std::function<void()> call)
{
    // The Java activity answers on its own thread and posts to the engine's;
    // the answer therefore arrives at the next frame, never inside the call.
    engine::runOnEngineThread([this, alive = m_alive, callback, args = std::move(args), call = std::move(call)] {
        if (!*alive)
            return;
        record(callback, args);
        call();
    });
}
