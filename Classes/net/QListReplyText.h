#pragma once

#include "engine/base/RefVector.h"
#include "net/ReplyFields.h"
#include "net/StageInfoItem.h"

#include <string_view>

// What a question-list reply says.
struct QListReply {
    int result = ReplyFields::kNoAnswer;
    // Whether the reply carried a "ListArray" array: without one the
    // catalogue of an earlier pass stays.
    bool hasCatalogue = false;
    engine::RefVector<StageInfoItem> stages;
};

// The question-list reply read straight from its text into the catalogue's
// items, with no tree in between: the reply is the largest the game gets,
// and it comes at every start. The keys mean what Sp_QList's tree path makes
// of them, to the byte.
class QListReplyText {
public:
    QListReplyText() = delete;

    // False when the text is not in the plain form PlainJsonReader reads;
    // `out` is then of no use, and the tree path reads the text instead.
    static bool read(std::string_view body, QListReply& out);
};
