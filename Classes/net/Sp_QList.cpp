#include "net/Sp_QList.h"

#include "net/NetManager.h"
#include "net/ReplyFields.h"
#include "net/StageInfo.h"

#include <json/value.h>

#include <string>
#include <vector>

namespace {

// Copies an array of texts element by element; a missing array gives an empty
// list, and an element that is not a text an empty one, so the questions after
// it keep their positions.
void copyTexts(const Json::Value& stage, const char* key, std::vector<std::string>& out)
{
    out.clear();
    const Json::Value* texts = ReplyFields::arrayOf(stage, key);
    if (!texts)
        return;
    // Walked in order rather than indexed: each index is a lookup of its own.
    out.reserve(texts->size());
    for (const Json::Value& element : *texts)
        out.push_back(ReplyFields::textIn(element));
}

} // namespace

void Sp_QList::execute()
{
    newManager()->execute("Multi/Bright/Leaf/QList.jsp", nullptr);
}

void Sp_QList::handleReply(const Json::Value& reply)
{
    // Without "ListArray" the catalogue of an earlier pass stays.
    const Json::Value* stages = ReplyFields::arrayOf(reply, "ListArray");
    if (stages) {
        StageInfo::reSet();
        for (const Json::Value& element : *stages) {
            StageInfoItem* item = StageInfoItem::create();
            StageInfo::stageInfoList.pushBack(item);
            item->Stage = ReplyFields::intOf(element, "Stage", 0);
            item->Subject = ReplyFields::textOf(element, "Subject");
            copyTexts(element, "AnswerList", item->AnswerList);
            copyTexts(element, "HintList", item->HintList);
            copyTexts(element, "ExampleList", item->ExampleList);
            copyTexts(element, "MultiexList", item->MultiexList);
        }
    }
    if (m_delegate)
        m_delegate->onSp_QListSuccess();
}

void Sp_QList::handleFail(int code)
{
    if (m_delegate)
        m_delegate->onSp_QListFail(code);
}
