// The question list read straight from the reply text against the tree path
// it stands in for: the same catalogue and the same outcome for every body,
// and the plain form taken without the tree.

#include "support/QListRoutes.h"

#include "net/QListReplyText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the direct reader should return for a body: true for Taken, false for LeftToTree. Taken
// says only that the text could be read, not that the reply was good: a refusal and an empty
// object are Taken too.
enum class Direct { Taken, LeftToTree };

struct BodyCase {
    const char* name;
    std::string body;
    Direct direct;
};

// Puts `stage` between the list brackets unchanged, so it may hold several elements, none, or
// broken text. Passing {"Stage":1}, with its comma gives a list with a trailing comma.
std::string listWith(const std::string& stage)
{
    return R"({"result":1,"ListArray":[)" + stage + "]}";
}

// Wraps `inner` in `depth` arrays: depth 2 around 1 gives [[1]].
std::string nested(int depth, const std::string& inner)
{
    return std::string(static_cast<size_t>(depth), '[') + inner + std::string(static_cast<size_t>(depth), ']');
}

// Checks each body twice: whether the direct reader takes it, and whether the text route ends as
// the tree route does. The tree serves as the reference, so the cases spell out no expected
// catalogue. For a LeftToTree body the second check covers the text route after the direct reader
// has declined.
void expectSameAsTree(const std::vector<BodyCase>& cases)
{
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        QListReply reply;
        // Only the returned flag is checked here; what was read is compared through the routes on
        // the next line.
        EXPECT_EQ(QListReplyText::read(c.body, reply), c.direct == Direct::Taken);
        EXPECT_EQ(readQListReply(c.body, QListRoute::Text), readQListReply(c.body, QListRoute::Tree));
    }
}

const std::string kCommonReply =
    R"({"result":1,"ListArray":[{"Stage":1,"Subject":"동물","AnswerList":["사자","호랑이"],"HintList":["갈기","줄무늬"],)"
    R"("ExampleList":["ㅅㅈ","ㅎㄹㅇ"],"MultiexList":["사","자","호"]},)"
    R"({"Stage":2,"Subject":"과일","AnswerList":["사과"],"HintList":[],"ExampleList":[],"MultiexList":[]}]})";

TEST(QListReplyText, TextsAndStructureReadAsTheTreeReadsThem)
{
    expectSameAsTree({
        {"the server's own form", kCommonReply, Direct::Taken},
        {"whitespace everywhere",
         "\r\n{ \"result\" :\t1 ,\n \"ListArray\" : [ { \"Stage\" : 3 , \"AnswerList\" : [ \"a\" , \"b\" ] } ] }\n ",
         Direct::Taken},
        {"every short escape", listWith(R"({"Subject":"q\"b\\s\/f\bf\fn\nr\rt\t"})"), Direct::Taken},
        {"unicode escapes, either case", listWith(R"({"Subject":"\u0041\u00e9\uAC00\u0000z"})"), Direct::Taken},
        {"surrogate pair", listWith(R"({"AnswerList":["\ud83d\ude00","\uD83D\uDE00"]})"), Direct::Taken},
        {"raw control bytes", listWith("{\"Subject\":\"a\x01\tb\"}"), Direct::Taken},
        {"broken UTF-8", listWith("{\"Subject\":\"\xC0\xAF\",\"AnswerList\":[\"\xEA\xB0\",\"\xFFok\xED\xA0\x80\"]}"),
         Direct::Taken},
        {"key spelled with escapes", listWith(R"({"Sta\u0067e":5,"Stage\u0000":6})"), Direct::Taken},
        {"a key the list does not know", listWith(R"({"Stage":4,"Bonus":"x"})"), Direct::Taken},
        {"lone high surrogate", listWith(R"({"Subject":"a\ud800"})"), Direct::LeftToTree},
        {"lone low surrogate", listWith(R"({"Subject":"a\udc00b"})"), Direct::LeftToTree},
        {"high surrogate before a non-surrogate", listWith(R"({"Subject":"\ud800\u0041"})"), Direct::LeftToTree},
        {"high surrogate before plain text", listWith(R"({"Subject":"\ud800abcdefg"})"), Direct::LeftToTree},
        {"unknown escape", listWith(R"({"Subject":"\x41"})"), Direct::LeftToTree},
        {"short unicode escape", listWith(R"({"Subject":"\u12"})"), Direct::LeftToTree},
    });
}

// Wrong types are no reason to decline: the text is still well formed, so the direct reader has to
// reach the tree's result itself. The repeated keys come with the usable value first in some cases
// and last in others, so a reader that kept the first value, or skipped an unusable later one,
// would part from a tree in which the last one counts.
TEST(QListReplyText, KeysOfTheWrongTypeGivenTwiceOrMissing)
{
    expectSameAsTree({
        {"stage of every wrong type",
         listWith(R"({"Stage":"3"},{"Stage":true},{"Stage":null},{"Stage":[]},{"Stage":{}},{})"), Direct::Taken},
        {"texts of the wrong type",
         listWith(
             R"({"Subject":7,"AnswerList":"h","HintList":{},"ExampleList":null,"MultiexList":[9,null,[],{},"m"]})"),
         Direct::Taken},
        {"elements that are no stage", listWith(R"(5,"s",null,[],{"Stage":2})"), Direct::Taken},
        {"keys given twice",
         listWith(R"({"Stage":1,"Stage":2,"Subject":"a","Subject":7,"AnswerList":["x"],"AnswerList":"y",)"
                  R"("HintList":3,"HintList":["h"]})"),
         Direct::Taken},
        {"result given twice, last 1", R"({"result":0,"ListArray":[{"Stage":1}],"result":1})", Direct::Taken},
        {"result given twice, last 0", R"({"result":1,"ListArray":[{"Stage":1}],"result":0})", Direct::Taken},
        {"list given twice, last not a list", R"({"result":1,"ListArray":[{"Stage":1}],"ListArray":{}})",
         Direct::Taken},
        {"list given twice, last a list", R"({"result":1,"ListArray":5,"ListArray":[{"Stage":9}]})", Direct::Taken},
        {"no list", R"({"result":1})", Direct::Taken},
        {"list of the wrong type", R"({"result":1,"ListArray":{"Stage":1}})", Direct::Taken},
        {"empty list", R"({"result":1,"ListArray":[]})", Direct::Taken},
        {"refusal", R"({"result":-100,"ListArray":[{"Stage":1}]})", Direct::Taken},
        {"no result", R"({"ListArray":[{"Stage":1}]})", Direct::Taken},
        {"text result", R"({"result":"1","ListArray":[]})", Direct::Taken},
        {"empty object", "{}", Direct::Taken},
    });
}

// The cut between the readers goes by form, not by value. Eighteen digits always fit a signed
// 64-bit integer, whose largest value has nineteen, so they can be gathered without an overflow
// check. The nineteen-digit case would still fit, yet it is declined. Values past the int limits
// are taken and must end as the tree ends them. One fraction anywhere, even under a key the list
// does not use, sends the whole body to the tree.
TEST(QListReplyText, NumbersBeyondPlainIntegersAreTheTreesToRead)
{
    expectSameAsTree({
        {"minus zero", listWith(R"({"Stage":-0})"), Direct::Taken},
        {"int limits", listWith(R"({"Stage":2147483647},{"Stage":-2147483648})"), Direct::Taken},
        {"just past the int limits", listWith(R"({"Stage":2147483648},{"Stage":-2147483649})"), Direct::Taken},
        {"eighteen digits", listWith(R"({"Stage":123456789012345678})"), Direct::Taken},
        {"nineteen digits", listWith(R"({"Stage":1234567890123456789})"), Direct::LeftToTree},
        {"far past every integer", listWith(R"({"Stage":123456789012345678901234567890})"), Direct::LeftToTree},
        {"integral fraction", listWith(R"({"Stage":2.0})"), Direct::LeftToTree},
        {"fraction", listWith(R"({"Stage":2.5})"), Direct::LeftToTree},
        {"exponent", listWith(R"({"Stage":1e2})"), Direct::LeftToTree},
        {"leading zero", listWith(R"({"Stage":01})"), Direct::LeftToTree},
        {"minus alone", listWith(R"({"Stage":-})"), Direct::LeftToTree},
        {"fractional result", R"({"result":1.0,"ListArray":[{"Stage":1}]})", Direct::LeftToTree},
        {"a fraction in a value nobody reads", listWith(R"({"Stage":1,"Score":0.5})"), Direct::LeftToTree},
    });
}

// The direct reader declines whatever departs from plain JSON, and the tree alone decides whether
// such a text is accepted or fails. The nesting cases fix the limit for skipped values: 31 arrays
// under "x" are taken, 32 are not. With 100000 arrays both routes still have to return, and with
// the same outcome.
TEST(QListReplyText, LenientOrBrokenTextsAreTheTreesToRead)
{
    // Holds every kind of JSON value, with an escaped quote inside a text and empty containers, so
    // that skipping an unknown key has to find the true end of its value.
    const std::string junk = R"({"a":[1,-2,true,false,null,"t\"x",{"b":{}},[[]]],"c":{"d":[{"e":"\u00e9"}]}})";
    expectSameAsTree({
        {"nested values to skip", listWith(R"({"Stage":1,"Junk":)" + junk + "}"), Direct::Taken},
        {"skipped nesting at the limit", R"({"result":1,"x":)" + nested(31, "1") + "}", Direct::Taken},
        {"skipped nesting past the limit", R"({"result":1,"x":)" + nested(32, "1") + "}", Direct::LeftToTree},
        {"nesting too deep for the tree", R"({"result":1,"x":)" + nested(100000, "") + "}", Direct::LeftToTree},
        {"trailing comma in an array", listWith(R"({"Stage":1},)"), Direct::LeftToTree},
        {"trailing comma in an object", R"({"result":1,"ListArray":[],})", Direct::LeftToTree},
        {"line comment", "{\"result\":1, // list\n\"ListArray\":[]}", Direct::LeftToTree},
        {"block comment", R"({"result":1,/* list */"ListArray":[]})", Direct::LeftToTree},
        {"text after the object", R"({"result":1,"ListArray":[{"Stage":3}]} trailing)", Direct::LeftToTree},
        {"a second object", R"({"result":1}{"result":0})", Direct::LeftToTree},
        {"byte order mark",
         "\xEF\xBB\xBF"
         R"({"result":1,"ListArray":[]})",
         Direct::LeftToTree},
        {"top level array", "[1]", Direct::LeftToTree},
        {"top level text", R"("result")", Direct::LeftToTree},
        {"empty body", "", Direct::LeftToTree},
        {"not JSON", "<html>Internal error</html>", Direct::LeftToTree},
        {"single quotes", R"({'result':1})", Direct::LeftToTree},
        {"cut-off literal", listWith(R"({"Stage":1,"x":tru})"), Direct::LeftToTree},
        {"literal run on", listWith(R"({"Stage":1,"x":nullx})"), Direct::LeftToTree},
        {"brackets that do not match", R"({"result":1,"ListArray":[}})", Direct::LeftToTree},
        {"missing colon", R"({"result" 1})", Direct::LeftToTree},
        {"missing comma", R"({"result":1 "ListArray":[]})", Direct::LeftToTree},
        {"a comma with no item", R"({"result":1,"ListArray":[,{"Stage":1}]})", Direct::LeftToTree},
    });
}

// Every way the reply can end early, escapes and all: the direct reader
// never takes a cut-off text, and the tree path then decides.
TEST(QListReplyText, EveryTruncatedReplyEndsAsTheTreeEndsIt)
{
    // Mixes multibyte text, a surrogate pair, an escaped quote, a negative number and a nested
    // value to skip, so that cuts fall inside each of them.
    const std::string body =
        R"({"result":1,"ListArray":[{"Stage":12,"Subject":"동\u0041\ud83d\ude00","AnswerList":["a\"b",null,-3],)"
        R"("Junk":{"k":[true,false]}}]})";
    // Starts with the empty text and stops one byte short of the whole. The last byte is the brace
    // that closes the outer object, so no prefix is complete.
    for (size_t length = 0; length < body.size(); ++length) {
        SCOPED_TRACE(length);
        const std::string cut = body.substr(0, length);
        QListReply reply;
        EXPECT_FALSE(QListReplyText::read(cut, reply));
        EXPECT_EQ(readQListReply(cut, QListRoute::Text), readQListReply(cut, QListRoute::Tree));
    }
}

} // namespace
