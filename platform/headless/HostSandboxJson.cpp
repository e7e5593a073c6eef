/*
 * Translates the host's sandbox and its log entries to JSON, and requested changes back into the
 * sandbox. A change request is checked and applied key by key on a copy, which replaces the real
 * sandbox only at the end. The report holds more than can be changed, so its output cannot be sent
 * back whole as a change.
 */
#include "platform/headless/HostSandboxJson.h"

#include "platform/headless/DriverArgs.h"
#include "platform/host/Host.h"
#include "platform/host/HostSandbox.h"

Json::Value sandboxToJson(const HostSandbox& sandbox)
{
    Json::Value out(Json::objectValue);
    out["androidInit"] = sandbox.androidInit;
    out["autoStart"] = sandbox.autoStart;
    Json::Value installed(Json::arrayValue);
    for (const std::string& name : sandbox.installed)
        installed.append(name);
    out["installed"] = installed;
    Json::Value credit(Json::objectValue);
    credit["coins"] = sandbox.offerCredit.coins;
    credit["name"] = sandbox.offerCredit.name;
    out["offerCredit"] = credit;
    Json::Value products(Json::arrayValue);
    for (const std::string& id : sandbox.products)
        products.append(id);
    out["products"] = products;
    // From here on the values are report only: applySandboxChanges refuses exitRequested with its
    // own message and the others as unknown settings.
    out["exitRequested"] = sandbox.exitRequested;
    out["bannerShown"] = sandbox.bannerShown;
    out["interstitialLoaded"] = sandbox.interstitialLoaded;
    out["interstitialsShown"] = sandbox.interstitialsShown;
    out["pendingOfferCoins"] = sandbox.pendingOfferCoins;
    return out;
}

void applySandboxChanges(const Json::Value& changes, HostSandbox& sandbox)
{
    // All edits go to this copy, so a throw at any key leaves the caller's sandbox as it was, even
    // if earlier keys were good.
    HostSandbox next = sandbox;
    for (const std::string& key : changes.getMemberNames()) {
        const Json::Value& value = changes[key];
        // The two flags share one check; the conditional below selects the field to assign to.
        if (key == "androidInit" || key == "autoStart") {
            if (!value.isBool())
                throw DriverError{"host: '" + key + "' must be true or false"};
            (key == "androidInit" ? next.androidInit : next.autoStart) = value.asBool();
        } else if (key == "installed") {
            if (!value.isArray())
                throw DriverError{"host: 'installed' must be a list of package names"};
            // The list replaces the old one and does not add to it, so an empty list removes every
            // package.
            next.installed.clear();
            for (const Json::Value& name : value) {
                if (!name.isString())
                    throw DriverError{"host: 'installed' must be a list of package names"};
                next.installed.insert(name.asString());
            }
        } else if (key == "offerCredit") {
            // coins is required, and a missing one reads as null and fails isInt. name is
            // optional: {"coins": 50} changes the amount and keeps the current name.
            if (!value.isObject() || !value["coins"].isInt() || value["coins"].isBool()
                || (value.isMember("name") && !value["name"].isString()))
                throw DriverError{"host: 'offerCredit' must be {\"coins\": N, \"name\": TEXT}"};
            next.offerCredit.coins = value["coins"].asInt();
            if (value.isMember("name"))
                next.offerCredit.name = value["name"].asString();
        } else if (key == "products") {
            // The count has to match the existing one, so each index below is in range and the ids
            // are always replaced as a full set.
            if (!value.isArray() || value.size() != next.products.size())
                throw DriverError{"host: 'products' must be a list of five product ids"};
            for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
                if (!value[i].isString() || value[i].asString().empty())
                    throw DriverError{"host: 'products' must be a list of five product ids"};
                next.products[i] = value[i].asString();
            }
        } else if (key == "exitRequested") {
            throw DriverError{"host: 'exitRequested' is read only"};
        } else {
            throw DriverError{"host: unknown setting '" + key + "'"};
        }
    }
    // The only write to the caller's sandbox, reached once every key has passed.
    sandbox = std::move(next);
}

Json::Value hostCallJson(const HostCall& call)
{
    Json::Value entry(Json::objectValue);
    entry["method"] = call.method;
    entry["args"] = jniArgumentsJson(call.args);
    entry["time"] = call.time;
    return entry;
}
