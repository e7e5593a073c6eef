#pragma once

#include "engine/base/Ref.h"

#include <string>

// One of the maker's other apps on the main menu's strip.
class AppsInfoItem : public engine::Ref {
public:
    static AppsInfoItem* create();
    bool init() { return true; }

    std::string PackageName;
    std::string AppName;
    std::string AppContent;
    std::string AppIconUrl;
    std::string LinkUrl; // store page
    // Where the main menu laid out the icon.
    int IconX = 0;
    int IconY = 0;
};
