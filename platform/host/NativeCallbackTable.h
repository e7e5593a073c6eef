#pragma once

#include "app/JavaBridge.h"

#include <optional>
#include <string>
#include <vector>

// Calls the game's native callback named `name` with `args`, checked against
// the callback's parameters. Returns an error text when the name is unknown
// or the arguments do not fit, and calls nothing then. Engine thread only.
std::optional<std::string> callNativeCallback(const std::string& name, const std::vector<JniArgument>& args);
