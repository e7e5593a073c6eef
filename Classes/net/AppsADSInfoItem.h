#pragma once

#include "engine/base/Ref.h"

#include <string>

// A cross-promotion entry of the start popups.
class AppsADSInfoItem : public engine::Ref {
public:
    static AppsADSInfoItem* create();
    bool init() { return true; }

    std::string PackageName;
    std::string LinkUrl;
    std::string ImageUrl; // empty for the recommended-app popup's entries
    std::string Title;
    std::string Content;
    std::string IconUrl;
};
