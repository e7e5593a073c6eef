#include "net/Sp_QList.h"

#include "net/NetManager.h"
#include "net/QListReplyText.h"
#include "net/ReplyFields.h"
#include "net/StageInfo.h"

#include <json/value.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Copies an array of texts element by element; anything but an array gives
// an empty list, and an element that is not a text an empty one, so the
// questions after it keep their positions.
void copyTexts(const Json::Value& texts, std::vector<std::string>& out)
{
    out.clear();
    if (!texts.isArray())
        return;
    // Walked in order rather than indexed: each index is a lookup of its own.
    out.reserve(texts.size());
    for (const Json::Value& element : texts)
        out.push_back(ReplyFields::textIn(element));
}

// One stage's keys, read in a single walk over its members rather than one
// lookup per key. A key given twice is read as its last value, as a lookup
// would; a key missing or of the wrong type gives the defaults.
void readStage(const Json::Value& stage, StageInfoItem& item)
{
    item.Stage = 0;
    if (!stage.isObject())
        return;
    for (auto member = stage.begin(); member != stage.end(); ++member) {
        const char* end = nullptr;
        const char* begin = member.memberName(&end);
        const std::string_view key(begin, static_cast<size_t>(end - begin));
        const Json::Value& value = *member;
        if (key == "Stage")
            item.Stage = value.isInt() ? value.asInt() : 0;
        else if (key == "Subject")
            item.Subject = ReplyFields::textIn(value);
        else if (key == "AnswerList")
            copyTexts(value, item.AnswerList);
        else if (key == "HintList")
            copyTexts(value, item.HintList);
        else if (key == "ExampleList")
            copyTexts(value, item.ExampleList);
        else if (key == "MultiexList")
            copyTexts(value, item.MultiexList);
    }
}

} // namespace

void Sp_QList::execute()
{
    newManager()->execute("Multi/Bright/Leaf/QList.jsp", nullptr);
}

bool Sp_QList::readReplyText(std::string_view body)
{
    QListReply reply;
    if (!QListReplyText::read(body, reply))
        return false;
    if (reply.result != ReplyFields::kSuccess) {
        handleFail(reply.result);
        return true;
    }
    if (reply.hasCatalogue)
        StageInfo::stageInfoList = std::move(reply.stages);
    if (m_delegate)
        m_delegate->onSp_QListSuccess();
    return true;
}

// The tree path, for a text the direct reader leaves to it; the two fill the
// catalogue alike.
void Sp_QList::handleReply(const Json::Value& reply)
{
    // Without "ListArray" the catalogue of an earlier pass stays.
    const Json::Value* stages = ReplyFields::arrayOf(reply, "ListArray");
    if (stages) {
        StageInfo::reSet();
        for (const Json::Value& element : *stages) {
            StageInfoItem* item = StageInfoItem::create();
            StageInfo::stageInfoList.pushBack(item);
            readStage(element, *item);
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
