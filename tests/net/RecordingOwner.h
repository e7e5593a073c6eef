/*
 * Lets tests treat the different server calls alike: a starter builds a call, hooks up the
 * recording owner and sends the request, and the owner turns each callback into a line of text.
 * Tests compare those lines, so their spelling is part of what the tests rely on. The caller holds
 * the call object and may lend the owner a pointer to its holder, through which a callback can
 * delete the call.
 */
#pragma once

// An owner of every call kind that writes down what it hears, one line per
// outcome: "onSp_AppsNumSuccess", "onSp_UpdateShowAnswerFail(-100)". When told
// to, it deletes the call from inside the callback, as an owner that starts
// the next call of the same kind does.

#include "net/ServerCall.h"
#include "net/Sp_Apps.h"
#include "net/Sp_AppsADS.h"
#include "net/Sp_AppsADSDialog.h"
#include "net/Sp_AppsNum.h"
#include "net/Sp_Info.h"
#include "net/Sp_MemberInfo.h"
#include "net/Sp_QList.h"
#include "net/Sp_Start.h"
#include "net/Sp_UpdateCoinInApp.h"
#include "net/Sp_UpdateNickName.h"
#include "net/Sp_UpdateNickNameChange.h"
#include "net/Sp_UpdateOfferCoin.h"
#include "net/Sp_UpdateShowAnswer.h"
#include "net/Sp_UpdateStage.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Writes both callbacks for a call whose success carries no value. The name serves as identifier
// and as text: Sp_Apps gives onSp_AppsSuccess(), which records "onSp_AppsSuccess", and a failure
// with code -999 records "onSp_AppsFail(-999)".
#define BL_RECORD_NO_VALUE(Call)                                                                                       \
    void on##Call##Success() override                                                                                  \
    {                                                                                                                  \
        record("on" #Call "Success");                                                                                  \
    }                                                                                                                  \
    void on##Call##Fail(int code) override                                                                             \
    {                                                                                                                  \
        record("on" #Call "Fail(" + std::to_string(code) + ")");                                                       \
    }

class RecordingOwner : public Sp_AppsNumDelegate,
                       public Sp_AppsDelegate,
                       public Sp_MemberInfoDelegate,
                       public Sp_InfoDelegate,
                       public Sp_StartDelegate,
                       public Sp_AppsADSDelegate,
                       public Sp_AppsADSDialogDelegate,
                       public Sp_QListDelegate,
                       public Sp_UpdateStageDelegate,
                       public Sp_UpdateShowAnswerDelegate,
                       public Sp_UpdateNickNameDelegate,
                       public Sp_UpdateNickNameChangeDelegate,
                       public Sp_UpdateOfferCoinDelegate,
                       public Sp_UpdateCoinInAppDelegate {
public:
    BL_RECORD_NO_VALUE(Sp_AppsNum)
    BL_RECORD_NO_VALUE(Sp_Apps)
    BL_RECORD_NO_VALUE(Sp_MemberInfo)
    BL_RECORD_NO_VALUE(Sp_Info)
    BL_RECORD_NO_VALUE(Sp_Start)
    BL_RECORD_NO_VALUE(Sp_AppsADS)
    BL_RECORD_NO_VALUE(Sp_AppsADSDialog)
    BL_RECORD_NO_VALUE(Sp_QList)
    BL_RECORD_NO_VALUE(Sp_UpdateStage)
    BL_RECORD_NO_VALUE(Sp_UpdateNickName)
    BL_RECORD_NO_VALUE(Sp_UpdateNickNameChange)
    BL_RECORD_NO_VALUE(Sp_UpdateOfferCoin)
    void onSp_UpdateShowAnswerSuccess(int type) override
    {
        // Written out by hand, like the coin callbacks below, because success brings a number that
        // belongs in the line.
        record("onSp_UpdateShowAnswerSuccess(" + std::to_string(type) + ")");
    }
    void onSp_UpdateShowAnswerFail(int code) override
    {
        record("onSp_UpdateShowAnswerFail(" + std::to_string(code) + ")");
    }
    void onSp_UpdateCoinInAppSuccess(int coins) override
    {
        record("onSp_UpdateCoinInAppSuccess(" + std::to_string(coins) + ")");
    }
    void onSp_UpdateCoinInAppFail(int code) override
    {
        record("onSp_UpdateCoinInAppFail(" + std::to_string(code) + ")");
    }

    std::vector<std::string> events;
    // Borrowed, not owned: the holder it points to must outlive the callback. Set it after the
    // starter has returned, since until then the holder does not have the call yet, and set it
    // back to null before the holder goes away.
    std::unique_ptr<ServerCall>* deleteInCallback = nullptr;

private:
    void record(const std::string& event)
    {
        // The line is stored before the call is deleted. After the reset the call that is making
        // this callback no longer exists, so only the owner's own data may be used from there on.
        events.push_back(event);
        if (deleteInCallback)
            deleteInCallback->reset();
    }
};

#undef BL_RECORD_NO_VALUE

// Starts one call with `owner` as its delegate; the caller keeps the call object.
using Starter = std::function<std::unique_ptr<ServerCall>(RecordingOwner&)>;

// Keeps copies of the arguments, so one starter can be run many times, each run making a new call.
// A `const char*` is copied as a pointer, so its text must live as long as the starter.
template <typename Call, typename... Args>
Starter starter(Args... args)
{
    return [=](RecordingOwner& owner) {
        auto call = std::make_unique<Call>();
        // Set before the request goes out, so the owner is in place for any outcome. The owner is
        // passed by address and must outlive the callbacks.
        call->setDelegate(&owner);
        call->execute(args...);
        return std::unique_ptr<ServerCall>(std::move(call));
    };
}
