#pragma once

#include "support/SceneHarness.h"

#include "multi/KDSocketIO.h"
#include "net/MemberInfo.h"
#include "net/StageInfo.h"
#include "net/StageInfoItem.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Director.h"

#include <string>
#include <vector>

// What the realtime event fuzzers share: the scene harness, made once for
// the whole run (a scene is built only when the last event moved the game
// on), an event handed over by the route the platform client takes, and the
// frames after it.
class SceneEventRig {
public:
    // Long enough for what one event starts to run out (a toast takes 2.4 s,
    // the reveal before the next question 1.7 s), and shorter than the match
    // board's countdown (3 s), whose end would take the waiting room away.
    static constexpr float kSettleSeconds = 2.5f;

    SceneEventRig()
    {
        h.activity().strings["JniGetMemberID"] = "member-fuzz";
        // No connection opens: the scenes keep a connection object that sends nothing.
        MemberInfo::IsHomeServerON = 2;
        fillCatalogue();
    }

    ~SceneEventRig()
    {
        // The scenes go first, so that nothing reports to a scene being torn down.
        engine::Director::getInstance().reset();
        KDSocketIO::releaseInstance();
    }

    // For LLVMFuzzerInitialize, after which libFuzzer reads its flags. A
    // scene is kept from run to run with what it holds (chat lines, glyphs
    // drawn once, an open panel), so most runs allocate more than they free,
    // and libFuzzer would scan the whole heap for leaks after each of them.
    // Its scan is left to the end of the process, where LeakSanitizer still
    // reports whatever was lost.
    static void leaveLeakCheckToTheEnd(int* argc, char*** argv)
    {
        static std::vector<char*> args;
        static char flag[] = "-detect_leaks=0";
        args.assign(*argv, *argv + *argc);
        args.push_back(flag);
        args.push_back(nullptr);
        *argc = static_cast<int>(args.size()) - 1;
        *argv = args.data();
    }

    SceneEventRig(const SceneEventRig&) = delete;
    SceneEventRig& operator=(const SceneEventRig&) = delete;

    // Through KDSocketIO to its delegate, as the platform client reports an event.
    static void deliver(const std::string& eventName, const std::string& data)
    {
        KDSocketIO::getInstance()->fireEventToScript(nullptr, eventName, data);
    }

    // One frame, as the event's would be, then one long one so that the
    // timers and actions it started run to their end.
    void settle()
    {
        h.frame();
        engine::Director::getInstance().mainLoop(kSettleSeconds);
        // The recording activity would grow over millions of runs.
        h.activity().calls.clear();
        engine::AutoreleasePool::current().drain();
    }

    // Three records of five questions, sixteen tiles each: enough for the
    // question numbers the dev stack sends, and some it never does.
    static void fillCatalogue()
    {
        StageInfo::reSet();
        const char* answers[] = {"호랑이", "기린", "해", "무궁화꽃이피었네", "아이스크림"};
        for (int r = 0; r < 3; ++r) {
            StageInfoItem* item = StageInfoItem::create();
            item->Stage = r + 1;
            item->Subject = "주제" + std::to_string(r);
            for (const char* answer : answers) {
                item->AnswerList.push_back(answer);
                item->HintList.push_back("힌트");
                item->ExampleList.push_back("ㅎㄹㅇ");
                item->MultiexList.push_back("호,랑,이,기,린,해,무,궁,화,꽃,피,었,네,아,스,크");
            }
            StageInfo::stageInfoList.pushBack(item);
        }
    }

    SceneHarness h;
};
