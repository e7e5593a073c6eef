#pragma once

// Reads one question-list reply by one of Sp_QList's two routes, from the
// same starting catalogue each time, and renders exactly what it left: what
// the owner heard and every field of the catalogue, each text with its
// length, so that two routes can be compared byte for byte.

#include "engine/base/AutoreleasePool.h"
#include "net/Sp_QList.h"
#include "net/StageInfo.h"
#include "net/StageInfoItem.h"

#include <ostream>
#include <string>
#include <vector>

enum class QListRoute {
    Text, // what a reply takes: straight from the text where the call can
    Tree, // the general path alone
};

struct QListOutcome {
    std::string owner;
    std::string catalogue;
    bool operator==(const QListOutcome&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const QListOutcome& outcome)
{
    return out << outcome.owner << ' ' << outcome.catalogue;
}

namespace qlist_routes {

class Owner : public Sp_QListDelegate {
public:
    void onSp_QListSuccess() override { heard += "success;"; }
    void onSp_QListFail(int code) override { heard += "fail(" + std::to_string(code) + ");"; }
    std::string heard;
};

inline void renderText(std::string& out, const std::string& text)
{
    out += std::to_string(text.size());
    out += ':';
    out += text;
}

inline void renderTexts(std::string& out, const std::vector<std::string>& texts)
{
    out += '[';
    for (const std::string& text : texts)
        renderText(out, text);
    out += ']';
}

inline std::string renderCatalogue()
{
    std::string out;
    for (const StageInfoItem* item : StageInfo::stageInfoList) {
        out += '{' + std::to_string(item->Stage) + ' ';
        renderText(out, item->Subject);
        renderTexts(out, item->AnswerList);
        renderTexts(out, item->HintList);
        renderTexts(out, item->ExampleList);
        renderTexts(out, item->MultiexList);
        out += '}';
    }
    return out;
}

// A catalogue unlike anything a reply in the tests makes, so that one kept shows.
inline void fillOldCatalogue()
{
    StageInfo::reSet();
    StageInfoItem* old = StageInfoItem::create();
    old->Stage = 77;
    old->Subject = "old";
    old->AnswerList = {"old answer"};
    StageInfo::stageInfoList.pushBack(old);
}

} // namespace qlist_routes

inline QListOutcome readQListReply(const std::string& body, QListRoute route)
{
    qlist_routes::fillOldCatalogue();
    qlist_routes::Owner owner;
    {
        Sp_QList call;
        call.setDelegate(&owner);
        if (route == QListRoute::Text)
            call.onSuccess(body.c_str());
        else
            call.readThroughTree(body.c_str());
    }
    QListOutcome outcome{owner.heard, qlist_routes::renderCatalogue()};
    StageInfo::reSet();
    engine::AutoreleasePool::current().drain();
    return outcome;
}
