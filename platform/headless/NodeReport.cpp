/*
 * Answers driver queries about the scene tree. Selector::fromJson checks a JSON selector once,
 * findNodes then walks the tree and tests each node with matches, and nodeToJson writes a node out
 * as JSON. Matching and reporting both go through nodeText and reportedImage, so a text or picture
 * taken from a report can be used as a selector value unchanged. A malformed selector ends in a
 * DriverError before the tree is walked.
 */
#include "platform/headless/NodeReport.h"

#include "engine/base/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/ProgressTimer.h"
#include "platform/headless/DriverArgs.h"
#include "platform/headless/WidgetReport.h"

#include <cmath>

namespace {

// What the driver reports as a node's picture: the asset path, or for a
// picture downloaded into the writable path, its file name there.
std::string reportedImage(const engine::Node& node)
{
    std::string image = node.getImagePath();
    const std::string& writable = engine::FileUtils::getInstance().getWritablePath();
    // The size test is strict: a path equal to the writable folder stays whole instead of becoming
    // empty, which nodeToJson takes for no picture. With "/data/" as the writable path,
    // "/data/a.png" gives "a.png" and "images/a.png" stays as it is.
    if (!writable.empty() && image.size() > writable.size() && image.compare(0, writable.size(), writable) == 0)
        image.erase(0, writable.size());
    return image;
}

// Design units print with two decimals at most: enough for a layout check,
// and stable across the float noise of transforms.
double rounded(float value)
{
    // Halves go away from zero: 0.125 becomes 0.13 and -0.125 becomes -0.13.
    return std::round(static_cast<double>(value) * 100.0) / 100.0;
}

// An absent key gives nullopt, which matches treats as no condition. An empty string is a real
// value to compare with, and a key present with null throws.
std::optional<std::string> optionalString(const Json::Value& selector, const char* key)
{
    if (!selector.isMember(key))
        return std::nullopt;
    if (!selector[key].isString())
        throw DriverError{std::string("selector key '") + key + "' takes a string"};
    return selector[key].asString();
}

// Visits the parent before its children. A node that fails the selector is still descended into,
// so a match below it is found.
void collect(engine::Node* node, const Selector& selector, std::vector<engine::Node*>& out)
{
    if (selector.matches(*node))
        out.push_back(node);
    for (engine::Node* child : node->getChildren())
        collect(child, selector, out);
}

} // namespace

Selector Selector::fromJson(const Json::Value& selector)
{
    // Comes first because JsonCpp's member functions fail on arrays and scalars; it also refuses
    // null, which they would take for an empty object.
    if (!selector.isObject())
        throw DriverError{"a selector is a JSON object"};
    // A new key must be added here as well as read below, or it is refused. Ignoring a misspelt
    // key would widen the search: {"txt": "OK"} would then match every shown node.
    static const char* const kKeys[] = {"type", "class", "tag", "name", "text", "textContains", "image", "shown"};
    for (const std::string& key : selector.getMemberNames()) {
        bool known = false;
        for (const char* k : kKeys)
            known = known || key == k;
        if (!known)
            throw DriverError{"unknown selector key '" + key + "'"};
    }
    Selector result;
    result.type = optionalString(selector, "type");
    result.className = optionalString(selector, "class");
    result.name = optionalString(selector, "name");
    result.text = optionalString(selector, "text");
    result.textContains = optionalString(selector, "textContains");
    result.image = optionalString(selector, "image");
    if (selector.isMember("tag")) {
        // isInt checks the range too, so 3.5 and 3000000000 are refused here and asInt does not
        // have to convert them.
        if (!selector["tag"].isInt() || selector["tag"].isBool())
            throw DriverError{"selector key 'tag' takes an integer"};
        result.tag = selector["tag"].asInt();
    }
    if (selector.isMember("shown")) {
        if (!selector["shown"].isBool())
            throw DriverError{"selector key 'shown' takes true or false"};
        result.shown = selector["shown"].asBool();
    }
    return result;
}

bool Selector::matches(const engine::Node& node) const
{
    // A false `shown` lifts this test; it does not ask for hidden nodes only.
    if (shown && !node.isShown())
        return false;
    if (type && *type != node.typeName())
        return false;
    if (className && *className != node.getClassName())
        return false;
    if (tag && *tag != node.getTag())
        return false;
    if (name && *name != node.getName())
        return false;
    if (image && *image != reportedImage(node))
        return false;
    // The text is looked up once for both keys. A node without text fails even for an empty
    // textContains, while a label holding an empty string passes it.
    if (text || textContains) {
        const auto shownText = nodeText(node);
        if (!shownText)
            return false;
        if (text && *text != *shownText)
            return false;
        if (textContains && shownText->find(*textContains) == std::string::npos)
            return false;
    }
    return true;
}

std::optional<std::string> nodeText(const engine::Node& node)
{
    if (const auto* label = dynamic_cast<const engine::Label*>(&node))
        return label->getString();
    return widgetText(node);
}

// The keys class, text, textColor, image, percentage and children are present only when they
// apply, so a reader has to test for them.
Json::Value nodeToJson(const engine::Node& node, bool withChildren)
{
    Json::Value out(Json::objectValue);
    out["type"] = node.typeName();
    if (!node.getClassName().empty())
        out["class"] = node.getClassName();
    out["tag"] = node.getTag();
    out["name"] = node.getName();
    out["z"] = node.getLocalZOrder();
    out["visible"] = node.isVisible();
    out["shown"] = node.isShown();
    const engine::Vec2 position = node.getWorldPosition();
    out["x"] = rounded(position.x);
    out["y"] = rounded(position.y);
    const engine::Rect box = node.getWorldBoundingBox();
    Json::Value boxJson(Json::arrayValue);
    // Origin first, then size: a box at (10, 20) that is 30 wide and 40 high becomes [10, 20, 30,
    // 40].
    for (float v : {box.origin.x, box.origin.y, box.size.width, box.size.height})
        boxJson.append(rounded(v));
    out["box"] = boxJson;
    out["opacity"] = node.getOpacity();
    const engine::Color3B color = node.getColor();
    Json::Value colorJson(Json::arrayValue);
    colorJson.append(color.r);
    colorJson.append(color.g);
    colorJson.append(color.b);
    out["color"] = colorJson;
    if (auto text = nodeText(node))
        out["text"] = *text;
    // A label's glyphs are drawn in their own colour under the node's tint.
    if (const auto* label = dynamic_cast<const engine::Label*>(&node)) {
        const engine::Color4B textColor = label->getTextColor();
        Json::Value textColorJson(Json::arrayValue);
        for (const uint8_t channel : {textColor.r, textColor.g, textColor.b, textColor.a})
            textColorJson.append(channel);
        out["textColor"] = textColorJson;
    }
    const std::string image = reportedImage(node);
    if (!image.empty())
        out["image"] = image;
    if (const auto* progress = dynamic_cast<const engine::ProgressTimer*>(&node))
        out["percentage"] = rounded(progress->getPercentage());
    Json::Value scale(Json::arrayValue);
    scale.append(rounded(node.getScaleX()));
    scale.append(rounded(node.getScaleY()));
    out["scale"] = scale;
    out["rotation"] = rounded(node.getRotation());
    // Adds its keys to the same object, so a widget key named like one above would replace that
    // value.
    describeWidget(node, out);

    // Passes true down, so the whole subtree is written. A leaf gets an empty array, which tells
    // it from a report made without children.
    if (withChildren) {
        Json::Value children(Json::arrayValue);
        for (const engine::Node* child : node.getChildren())
            children.append(nodeToJson(*child, true));
        out["children"] = children;
    }
    return out;
}

std::vector<engine::Node*> findNodes(engine::Node* root, const Selector& selector)
{
    std::vector<engine::Node*> out;
    // A null root gives an empty list. The pointers are not retained here, so use them before the
    // tree changes.
    if (root)
        collect(root, selector, out);
    return out;
}
