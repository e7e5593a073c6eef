#pragma once

#include "engine/base/Ref.h"

#include <string>

// One app of the house offerwall.
class KDOfferwallInfoItem : public engine::Ref {
public:
    static KDOfferwallInfoItem* create();
    bool init() { return true; }

    int Num = 1;
    std::string PackageName;
    std::string IconUrl;
    std::string Title;
    std::string Content;
    std::string MemberTable;
    int Type = -1;
    // Where the house offerwall laid out the row.
    int RowX = 0;
    int RowY = 0;
};
