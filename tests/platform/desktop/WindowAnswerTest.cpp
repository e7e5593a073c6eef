// The real game in its window against the real dev stack, played with the
// real mouse and keyboard of a desktop without an input method of its own:
// stage 1's answers typed as two-set keys, judged once by Enter and once by
// a click on the check button while the last syllable is still composed.

#include "WindowFixture.h"

#include "support/DevStack.h"
#include "support/RawFormPoster.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* kRightSound = "sounds/sound_type3_success.wav";
// Real seconds, generous for a loaded machine; every wait ends as soon as it holds.
constexpr double kStartUpTimeout = 60;
constexpr double kScreenTimeout = 20;

// The keys of a Korean keyboard's two-set layout for each jamo of a
// precomposed syllable, in the order of the Unicode tables.
constexpr std::array<const char*, 19> kInitialKeys{"r", "R", "s", "e", "E", "f", "a", "q", "Q", "t",
                                                   "T", "d", "w", "W", "c", "z", "x", "v", "g"};
constexpr std::array<const char*, 21> kMedialKeys{"k",  "o", "i", "O",  "j",  "p",  "u", "P", "h",  "hk", "ho",
                                                  "hl", "y", "n", "nj", "np", "nl", "b", "m", "ml", "l"};
constexpr std::array<const char*, 28> kFinalKeys{"",   "r",  "R",  "rt", "s",  "sw", "sg", "e", "f",  "fr",
                                                 "fa", "fq", "ft", "fx", "fv", "fg", "a",  "q", "qt", "t",
                                                 "T",  "d",  "w",  "c",  "z",  "x",  "v",  "g"};

// What a player types on a Latin keyboard to get `word` (Hangul syllables only).
std::string twoSetKeys(const std::string& word)
{
    std::string keys;
    for (size_t i = 0; i + 2 < word.size(); i += 3) {
        // Every syllable U+AC00..U+D7A3 is three bytes of UTF-8.
        const auto byte = [&](size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(word[i + k])); };
        const unsigned code = (byte(0) & 0x0f) << 12 | (byte(1) & 0x3f) << 6 | (byte(2) & 0x3f);
        const unsigned index = code - 0xac00;
        keys += kInitialKeys.at(index / (21 * 28));
        keys += kMedialKeys.at(index / 28 % 21);
        keys += kFinalKeys.at(index % 28);
    }
    return keys;
}

// `word` without its last syllable.
std::string withoutLastSyllable(const std::string& word)
{
    return word.substr(0, word.size() - 3);
}

Json::Value object(std::initializer_list<std::pair<const char*, Json::Value>> members)
{
    Json::Value out(Json::objectValue);
    for (const auto& [key, value] : members)
        out[key] = value;
    return out;
}

class WindowAnswerTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (std::system("command -v node >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "node is not installed: no dev stack to play against";
        // The road starts from a main menu without the start popups.
        stack = std::make_unique<DevStack>(R"({"start": {"IsShow": 0, "IsMTShow": 0, "NoticeText": ""}})");
        ASSERT_TRUE(stack->started()) << stack->log();
        openWindow({"--server", stack->baseUrl(), "--realtime-a", stack->realtimeA(), "--realtime-b",
                    stack->realtimeB(), "--member-id", "window-answer-" + std::to_string(::getpid())});
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(game->waitFor(object({{"scene", 1001}, {"screen", 1001}}), kStartUpTimeout)) << "no main menu\n"
                                                                                                 << game->log();
    }

    void TearDown() override
    {
        WindowFixture::TearDown();
        stack.reset();
    }

    // Stage 1 as the game server holds it.
    Json::Value serverStageOne()
    {
        RawFormPoster poster;
        const auto reply = poster.post(stack->baseUrl() + "Multi/Bright/Leaf/QList.jsp", "");
        Json::Value parsed;
        EXPECT_TRUE(reply.transportSucceeded && Json::Reader().parse(reply.body, parsed)) << reply.body;
        for (const Json::Value& stage : parsed["ListArray"])
            if (stage["Stage"].asInt() == 1)
                return stage;
        ADD_FAILURE() << "the server has no stage 1";
        return Json::Value();
    }

    Json::Value findOne(const Json::Value& selector)
    {
        const Json::Value nodes = game->send("find", object({{"selector", selector}}))["nodes"];
        EXPECT_EQ(nodes.size(), 1u) << selector.toStyledString();
        return nodes.empty() ? Json::Value() : nodes[0];
    }

    // The real mouse clicks the middle of the node the selector finds.
    void clickNode(const Json::Value& selector)
    {
        const Json::Value box = findOne(selector)["box"];
        ASSERT_EQ(box.size(), 4u) << selector.toStyledString();
        clickDesign(box[0].asFloat() + box[2].asFloat() / 2, box[1].asFloat() + box[3].asFloat() / 2);
    }

    // Polls (real time) until the answer box is edited or not, with this text.
    bool waitForAnswerBox(bool editing, const std::string& text)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kScreenTimeout);
        Json::Value box;
        while (std::chrono::steady_clock::now() < deadline) {
            box = findOne(object({{"type", "EditBox"}}));
            if (box["editing"].asBool() == editing && box["text"].asString() == text)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "the answer box is " << box.toStyledString();
        return false;
    }

    // The sound effects played since the last call.
    std::vector<std::string> effectsHeard()
    {
        std::vector<std::string> paths;
        const Json::Value sounds = game->send("sounds", object({{"clear", true}}));
        EXPECT_TRUE(sounds["ok"].asBool()) << sounds.toStyledString();
        for (const Json::Value& effect : sounds["effects"])
            paths.push_back(effect["path"].asString());
        return paths;
    }

    bool waitForQuestion(int number)
    {
        return game->waitFor(object({{"scene", 3001}, {"node", object({{"text", "1-" + std::to_string(number)}})}}),
                             kScreenTimeout);
    }

    std::unique_ptr<DevStack> stack;
};

TEST_F(WindowAnswerTest, StageOneAnswersTypedOnTheKeyboardAreJudgedRight)
{
    const Json::Value stage = serverStageOne();
    ASSERT_GE(stage["AnswerList"].size(), 2u);
    const std::string first = stage["AnswerList"][0].asString();
    const std::string second = stage["AnswerList"][1].asString();

    // From the main menu to stage 1's first question with the mouse.
    clickNode(object({{"type", "MenuItem"}, {"image", "images/main/main_start_btn_n.png"}}));
    ASSERT_TRUE(game->waitFor(object({{"scene", 2001}, {"idle", true}}), kScreenTimeout)) << "no stage map";
    clickNode(object({{"type", "Button"}, {"tag", 0}}));
    ASSERT_TRUE(waitForQuestion(1)) << "no first question";
    effectsHeard();

    // The whole answer from the keys, then Enter: the syllable still being
    // composed goes into the box before the question judges it.
    clickNode(object({{"type", "EditBox"}}));
    ASSERT_TRUE(waitForAnswerBox(true, ""));
    typeKeys(twoSetKeys(first));
    ASSERT_TRUE(waitForAnswerBox(true, withoutLastSyllable(first))) << "the last syllable is being composed";
    key("Return");
    ASSERT_TRUE(waitForAnswerBox(false, first));
    const std::vector<std::string> firstJudged = effectsHeard();
    EXPECT_EQ(firstJudged, std::vector<std::string>{kRightSound}) << "\"" << first << "\" is judged right";

    // The next one, ended by a click on the check button while its last
    // syllable is still being composed: the click commits it first.
    ASSERT_TRUE(waitForQuestion(2)) << "no second question";
    clickNode(object({{"type", "EditBox"}}));
    ASSERT_TRUE(waitForAnswerBox(true, ""));
    typeKeys(twoSetKeys(second));
    ASSERT_TRUE(waitForAnswerBox(true, withoutLastSyllable(second))) << "the last syllable is being composed";
    clickNode(object({{"type", "MenuItem"}, {"image", "images/game/game_check_btn_n.png"}}));
    ASSERT_TRUE(waitForAnswerBox(false, second));
    EXPECT_EQ(effectsHeard(), std::vector<std::string>{kRightSound}) << "\"" << second << "\" is judged right";
    EXPECT_TRUE(waitForQuestion(3)) << "the game moves on";
}

} // namespace
