#pragma once

#include "app/JavaBridge.h"
#include "platform/host/HostDialogs.h"
#include "platform/host/HostSandbox.h"
#include "platform/host/HostStoreSheets.h"

#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

struct HostOptions {
    std::string memberId;    // empty: made once and kept in the data dir
    std::string versionCode; // empty: the build's own
    std::string packageName = "org.brightleaf.quiz";
    std::string dataDir;     // the writable path, ending in "/"
    bool autoStart = true;
    bool androidInit = true;
    // Where the store records a paid order before it reports the purchase
    // (the dev stack's base URL, ending in "/"); empty: the purchase is
    // reported at once.
    std::string storeUrl;
};

// One call the game made into the Java activity, or one callback the host
// made into the game, with the virtual time it happened at.
struct HostCall {
    std::string method;
    std::vector<JniArgument> args;
    double time = 0;
};

// Stands where the Java activity would be: it answers the static methods of
// the bridge's table and calls the game's native callbacks back, always on
// the engine thread at the next frame, as the Java activity posts them.
class Host : public JavaActivity {
public:
    // `clock` gives the engine's time in seconds for the log.
    Host(HostOptions options, std::function<double()> clock);
    ~Host() override;

    bool callStaticVoidMethod(const char* className, const JniMethod& method,
                              const std::vector<JniArgument>& args) override;
    std::optional<bool> callStaticBooleanMethod(const char* className, const JniMethod& method,
                                                const std::vector<JniArgument>& args) override;
    std::optional<std::string> callStaticStringMethod(const char* className, const JniMethod& method,
                                                      const std::vector<JniArgument>& args) override;

    const std::string& memberId() const { return m_memberId; }
    // Where the host keeps the member id it made for a data dir.
    static std::string profilePath(const std::string& dataDir);
    const std::string& versionCode() const { return m_versionCode; }
    const std::string& packageName() const { return m_options.packageName; }

    HostSandbox& sandbox() { return m_sandbox; }
    const HostSandbox& sandbox() const { return m_sandbox; }

    const HostDialogs& dialogs() const { return m_dialogs; }
    // Answers the newest open dialog with its tag; false when none is open.
    bool answerDialog(DialogButton button);

    // The purchase sheets and ad cards waiting for the player.
    const HostStoreSheets& storeSheets() const { return m_storeSheets; }
    // Answers the newest sheet: a confirmed purchase is reported with its
    // progress overlay, a finished video at once, a finished offerwall at the
    // next point check; a cancelled one reports nothing. False when none is open.
    bool answerStoreSheet(DialogButton button);

    // One physical press of the back key: the engine's key dispatch first; a
    // press that no scene listener takes is reported through
    // NativeJniOnBackPressed, so each press reaches the game once.
    void pressBack();
    // The engine's key dispatch of one back-key press; true when a scene
    // listener took it. Set by the runner that owns the engine.
    void setBackKeyDispatch(std::function<bool()> dispatch) { m_dispatchBackKey = std::move(dispatch); }

    const std::vector<HostCall>& log() const { return m_log; }
    void clearLog() { m_log.clear(); }
    bool logHolds(const std::string& method) const;

private:
    using Handler = std::function<void(const std::vector<JniArgument>&)>;

    void record(const std::string& method, const std::vector<JniArgument>& args);
    // Posts a native callback to the engine thread and logs it when it runs.
    void deliver(const std::string& callback, std::vector<JniArgument> args, std::function<void()> call);
    void loadOrMakeMemberId();
    const Handler* handlerFor(const char* className, const JniMethod& method) const;
    void installHandlers();
    // Records the paid order with the store, then reports the purchase.
    void completePurchase(const std::string& product);
    void reportPurchase(const std::string& product);

    HostOptions m_options;
    std::function<double()> m_clock;
    HostSandbox m_sandbox;
    HostDialogs m_dialogs;
    HostStoreSheets m_storeSheets;
    std::vector<HostCall> m_log;
    std::string m_memberId;
    std::string m_versionCode;
    std::function<bool()> m_dispatchBackKey;
    std::map<std::string, Handler> m_handlers; // by name and signature
    std::optional<bool> m_booleanResult;
    std::optional<std::string> m_stringResult;
    // Callbacks posted to the engine thread check this before touching the host.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
