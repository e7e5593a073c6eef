#pragma once

#include <json/value.h>

struct HostCall;
struct HostSandbox;

// The host's sandbox as the driver's `host` command shows it.
Json::Value sandboxToJson(const HostSandbox& sandbox);
// Applies `changes` (androidInit, autoStart, installed, offerCredit, products)
// all or nothing; throws DriverError naming the first bad key.
void applySandboxChanges(const Json::Value& changes, HostSandbox& sandbox);
// One entry of the host log as `hostLog` reports it: method, args, time.
Json::Value hostCallJson(const HostCall& call);
