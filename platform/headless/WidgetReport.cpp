/*
 * Adds the widget-specific part of a node's report, picking the widget type by dynamic_cast. Nodes
 * of other types are left untouched.
 */
#include "platform/headless/WidgetReport.h"

#include "engine/scene/ui/Button.h"
#include "engine/scene/ui/EditBox.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"
#include "engine/scene/ui/ScrollView.h"

// The first matching type wins, so a type derived from another one listed must be tested before
// it. A scroll view's "enabled" is its touch flag.
void describeWidget(const engine::Node& node, Json::Value& out)
{
    if (const auto* menu = dynamic_cast<const engine::Menu*>(&node))
        out["enabled"] = menu->isEnabled();
    else if (const auto* item = dynamic_cast<const engine::MenuItem*>(&node))
        out["enabled"] = item->isEnabled();
    else if (const auto* button = dynamic_cast<const engine::Button*>(&node))
        out["enabled"] = button->isEnabled();
    else if (const auto* scroll = dynamic_cast<const engine::ScrollView*>(&node))
        out["enabled"] = scroll->isTouchEnabled();
    else if (const auto* box = dynamic_cast<const engine::EditBox*>(&node)) {
        out["enabled"] = box->isEnabled();
        out["placeholder"] = box->getPlaceHolder();
        out["maxLength"] = box->getMaxLength();
        out["editing"] = box->isEditing();
    }
}

std::optional<std::string> widgetText(const engine::Node& node)
{
    // An empty edit box gives an empty string, not nullopt, so its report still has a "text" key.
    if (const auto* box = dynamic_cast<const engine::EditBox*>(&node))
        return box->getText();
    return std::nullopt;
}
