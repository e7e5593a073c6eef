#pragma once

#include <json/value.h>

#include <optional>
#include <string>
#include <vector>

namespace engine {
class Node;
}

// Which nodes a driver request means: every key given must match.
struct Selector {
    std::optional<std::string> type;
    std::optional<std::string> className;
    std::optional<int> tag;
    std::optional<std::string> name;
    std::optional<std::string> text;
    std::optional<std::string> textContains;
    std::optional<std::string> image;
    bool shown = true; // only shown nodes match unless asked otherwise

    // Throws DriverError for an unknown key or a value of the wrong type.
    static Selector fromJson(const Json::Value& selector);
    bool matches(const engine::Node& node) const;
};

// A node as the driver reports it; with its children (in drawing order) when asked.
Json::Value nodeToJson(const engine::Node& node, bool withChildren);

// The matching nodes under `root` (itself included), in drawing order.
std::vector<engine::Node*> findNodes(engine::Node* root, const Selector& selector);

// The text a node shows: a label's string or an edit box's text.
std::optional<std::string> nodeText(const engine::Node& node);
