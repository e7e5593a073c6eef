#include "net/QListReplyText.h"

#include "engine/text/Utf8.h"
#include "net/PlainJsonReader.h"

#include <climits>
#include <string>
#include <vector>

namespace {

using Kind = PlainJsonReader::Kind;

// A string as valid UTF-8; any other value gives an empty text.
bool readTextOrEmpty(PlainJsonReader& json, std::string& out)
{
    if (json.peek() != Kind::String) {
        out.clear();
        return json.skipValue();
    }
    if (!json.readText(out))
        return false;
    if (!engine::isValidUtf8(out))
        out = engine::toValidUtf8(out);
    return true;
}

// An array of texts; anything but an array gives an empty list, and an
// element that is not a text an empty one, so the questions after it keep
// their positions.
bool readTexts(PlainJsonReader& json, std::vector<std::string>& out)
{
    out.clear();
    if (json.peek() != Kind::Array)
        return json.skipValue();
    json.enterArray();
    while (json.nextElement()) {
        out.emplace_back();
        if (!readTextOrEmpty(json, out.back()))
            return false;
    }
    return json.ok();
}

// An integer that fits an int, else `fallback`. Numbers the reader leaves to
// the tree path (2.0, 1e2) never get here.
bool readIntOr(PlainJsonReader& json, int fallback, int& out)
{
    out = fallback;
    if (json.peek() != Kind::Number)
        return json.skipValue();
    long long value = 0;
    if (!json.readInteger(value))
        return false;
    if (value >= INT_MIN && value <= INT_MAX)
        out = static_cast<int>(value);
    return true;
}

// A key given twice is read twice, so its last value is the one that stays.
bool readStage(PlainJsonReader& json, StageInfoItem& item)
{
    item.Stage = 0;
    if (json.peek() != Kind::Object)
        return json.skipValue();
    json.enterObject();
    std::string_view key;
    while (json.nextKey(key)) {
        bool read = false;
        if (key == "Stage")
            read = readIntOr(json, 0, item.Stage);
        else if (key == "Subject")
            read = readTextOrEmpty(json, item.Subject);
        else if (key == "AnswerList")
            read = readTexts(json, item.AnswerList);
        else if (key == "HintList")
            read = readTexts(json, item.HintList);
        else if (key == "ExampleList")
            read = readTexts(json, item.ExampleList);
        else if (key == "MultiexList")
            read = readTexts(json, item.MultiexList);
        else
            read = json.skipValue();
        if (!read)
            return false;
    }
    return json.ok();
}

bool readStages(PlainJsonReader& json, engine::RefVector<StageInfoItem>& stages)
{
    stages.clear();
    json.enterArray();
    while (json.nextElement()) {
        StageInfoItem* item = StageInfoItem::create();
        stages.pushBack(item);
        if (!readStage(json, *item))
            return false;
    }
    return json.ok();
}

} // namespace

bool QListReplyText::read(std::string_view body, QListReply& out)
{
    PlainJsonReader json(body);
    if (!json.enterObject())
        return false;
    std::string_view key;
    while (json.nextKey(key)) {
        bool read = false;
        if (key == "result") {
            read = readIntOr(json, ReplyFields::kNoAnswer, out.result);
        } else if (key == "ListArray") {
            out.hasCatalogue = json.peek() == Kind::Array;
            if (out.hasCatalogue) {
                read = readStages(json, out.stages);
            } else {
                out.stages.clear();
                read = json.skipValue();
            }
        } else {
            read = json.skipValue();
        }
        if (!read)
            return false;
    }
    return json.atEnd();
}
