#pragma once

#include "app/JavaBridge.h"

#include <json/value.h>

#include <string>
#include <vector>

// A request the driver cannot carry out; it becomes `ok: false` with this
// message and never leaves the driver.
struct DriverError {
    std::string message;
};

// Argument readers: each throws DriverError naming the argument when it is
// missing or of the wrong type.
const Json::Value& requireMember(const Json::Value& request, const char* name);
double requireNumber(const Json::Value& request, const char* name);
int requireInt(const Json::Value& request, const char* name);
std::string requireString(const Json::Value& request, const char* name);
const Json::Value& requireObject(const Json::Value& request, const char* name);
bool optionalBool(const Json::Value& request, const char* name, bool fallback);
double optionalNumber(const Json::Value& request, const char* name, double fallback);
// A JSON point [x, y].
void requirePoint(const Json::Value& request, const char* name, float& x, float& y);

// JSON values as the arguments of a Java call or native callback, and back.
std::vector<JniArgument> jniArguments(const Json::Value& array);
Json::Value jniArgumentsJson(const std::vector<JniArgument>& args);
