#pragma once

#include <json/value.h>

#include <optional>
#include <string>

namespace engine {
class Node;
}

// What the driver reports of the engine's widgets (menus, menu items,
// buttons, edit boxes, scroll views): their enabled flag, an edit box's text,
// placeholder and limit. Kept apart from the plain nodes so that the widget
// set can grow in one place.
void describeWidget(const engine::Node& node, Json::Value& out);
std::optional<std::string> widgetText(const engine::Node& node);
