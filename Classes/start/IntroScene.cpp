/*
 * Shows the title picture and runs the start-up work as a chain of callbacks. Each server call is
 * started by a Do method, and its success handler starts the next one and moves the bar on, so
 * only one link is under way at a time. After the last reply the sounds are loaded on a worker
 * thread, and the update check then either opens the main menu or stops at a popup. A failure
 * leads to a popup whose retry restarts the chain from its beginning. Nothing of the chain runs
 * until initStart() is called.
 */
#include "start/IntroScene.h"

#include "app/KDEnvironment.h"
#include "app/KDUtils.h"
#include "net/MemberInfo.h"
#include "start/MainScene.h"

#include "engine/base/BackgroundWorker.h"
#include "engine/scene/Director.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/CompositeActions.h"
#include "engine/scene/actions/IntervalActions.h"

namespace {

// Nine steps would fill the bar; the chain has eight, so it stops at 88.
constexpr int kChainSteps = 9;
// Applied as a relative turn of one second that repeats, so each round goes on from the angle the
// last one reached, although 260 is less than a full turn.
constexpr float kSpinnerDegreesPerSecond = 260;

// Puts a fresh call object into the slot, destroying the one from an earlier attempt. The slot
// keeps ownership, so the returned pointer is good only until the slot is filled again. The
// delegate is set before the caller can run execute(), so the reply has a receiver.
template <typename Call, typename Owner>
Call* startCall(std::unique_ptr<Call>& slot, Owner* owner)
{
    slot = std::make_unique<Call>();
    slot->setDelegate(owner);
    return slot.get();
}

} // namespace

engine::Scene* IntroScene::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    IntroScene* layer = IntroScene::create();
    if (scene && layer)
        scene->addChild(layer, 0, kTag);
    return scene;
}

IntroScene* IntroScene::create()
{
    auto* layer = new IntroScene();
    return engine::finishCreate(layer, layer->init());
}

IntroScene::~IntroScene() = default;

// The permission request comes last because it leads to initStart(), which uses the spinner, and
// the chain then moves the bar; both must exist by then.
bool IntroScene::init()
{
    if (!engine::Layer::init())
        return false;
    setClassName("IntroScene");

    const engine::Size win = engine::Director::getInstance().getWinSize();
    const engine::Vec2 centre(win.width / 2, win.height / 2);

    auto* title = engine::Sprite::create("images/intro.png");
    title->setPosition(centre);
    addChild(title, 0);

    m_spinner = engine::Sprite::create("images/progress_img.png");
    m_spinner->setPosition(centre);
    // Hidden but already turning; initStart() only has to make it visible.
    m_spinner->setVisible(false);
    m_spinner->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, kSpinnerDegreesPerSecond)));
    addChild(m_spinner, 0);

    // A narrow strip stretched across the screen, filling from the left.
    m_progressBar = engine::ProgressTimer::create(engine::Sprite::create("images/progress_loading_img.png"));
    m_progressBar->setType(engine::ProgressTimerType::Bar);
    m_progressBar->setMidpoint(engine::Vec2(0, 0));
    m_progressBar->setBarChangeRate(engine::Vec2(1, 0));
    m_progressBar->setAnchorPoint(engine::Vec2(0, 0));
    m_progressBar->setPosition(engine::Vec2(0, 0));
    // The window width is used as the scale factor itself, so a picture one unit wide spans the
    // screen.
    m_progressBar->setScaleX(win.width);
    m_progressBar->setPercentage(0);
    addChild(m_progressBar, 10);

    // The Java activity asks for its permissions and then calls
    // NativeJniGameStart, which reaches initStart.
    KDEnvironment::JniAndroid_M_Authority();
    return true;
}

void IntroScene::initStart()
{
    m_spinner->setVisible(true);
    DoAndroidInit();
}

// --- The chain ---

void IntroScene::DoAndroidInit()
{
    // A false result goes straight to the popup, without the code test that chainCallFailed()
    // applies to the server calls.
    if (KDEnvironment::JniAndroidInit())
        DoAppsNum();
    else
        fail();
}

void IntroScene::DoAppsNum()
{
    startCall(m_spAppsNum, this)->execute();
}

void IntroScene::DoApps()
{
    startCall(m_spApps, this)->execute(KDEnvironment::getInstance()->getPackageName().c_str());
}

void IntroScene::DoMemberInfo()
{
    startCall(m_spMemberInfo, this)->execute(KDEnvironment::getInstance()->getMemberID().c_str());
}

void IntroScene::DoInfo()
{
    startCall(m_spInfo, this)->execute();
}

void IntroScene::DoStart()
{
    startCall(m_spStart, this)->execute(KDEnvironment::getInstance()->getPackageName().c_str());
}

void IntroScene::DoAppsADS()
{
    startCall(m_spAppsADS, this)->execute(KDEnvironment::getInstance()->getPackageName().c_str());
}

void IntroScene::DoAppsADSDialog()
{
    startCall(m_spAppsADSDialog, this)->execute(KDEnvironment::getInstance()->getPackageName().c_str());
}

void IntroScene::DoQList()
{
    startCall(m_spQList, this)->execute();
}

// The pattern of the success handlers: start the next link, then count this one as done.
void IntroScene::onSp_AppsNumSuccess()
{
    DoApps();
    progressLadingPercentage();
}

void IntroScene::onSp_AppsSuccess()
{
    DoMemberInfo();
    progressLadingPercentage();
}

void IntroScene::onSp_MemberInfoSuccess()
{
    DoInfo();
    progressLadingPercentage();
}

void IntroScene::onSp_InfoSuccess()
{
    DoStart();
    progressLadingPercentage();
}

void IntroScene::onSp_StartSuccess()
{
    DoAppsADS();
    progressLadingPercentage();
}

void IntroScene::onSp_AppsADSSuccess()
{
    DoAppsADSDialog();
    progressLadingPercentage();
}

void IntroScene::onSp_AppsADSDialogSuccess()
{
    DoQList();
    progressLadingPercentage();
}

// The last server reply; the bar reaches 8 / 9, and the sound loading that follows does not move
// it.
void IntroScene::onSp_QListSuccess()
{
    loadSound();
    progressLadingPercentage();
}

void IntroScene::onSp_AppsNumFail(int code)
{
    chainCallFailed(code);
}
void IntroScene::onSp_AppsFail(int code)
{
    chainCallFailed(code);
}
void IntroScene::onSp_MemberInfoFail(int code)
{
    chainCallFailed(code);
}
void IntroScene::onSp_InfoFail(int code)
{
    chainCallFailed(code);
}
void IntroScene::onSp_StartFail(int code)
{
    chainCallFailed(code);
}
void IntroScene::onSp_AppsADSFail(int code)
{
    chainCallFailed(code);
}
void IntroScene::onSp_AppsADSDialogFail(int code)
{
    chainCallFailed(code);
}
void IntroScene::onSp_QListFail(int code)
{
    chainCallFailed(code);
}

// All eight fail handlers end here. Only -999 opens the retry popup; any other code starts nothing
// further.
void IntroScene::chainCallFailed(int code)
{
    if (code == -999)
        fail();
}

void IntroScene::progressLadingPercentage()
{
    // Cut to a whole percent: step 1 gives 11, step 6 gives 66 and step 8 gives 88. A retry must
    // reset the count, or the bar would run on past these values.
    ++m_step;
    const float percentage = static_cast<float>(m_step) / kChainSteps * 100.0f;
    m_progressBar->setPercentage(static_cast<float>(static_cast<int>(percentage)));
}

// --- The end of the chain ---

void IntroScene::loadSound()
{
    // The worker only preloads sounds; the update check comes back to this
    // layer on the engine thread. The worker is joined before the game's
    // state is released, so the bridge outlives the preload.
    KDEnvironment* environment = KDEnvironment::getInstance();
    // The worker does not touch the layer: it only carries the pointer into the posted task, which
    // uses it on the engine thread. The task goes through the owner handle so that it can be
    // dropped once the layer is gone.
    const bool started = engine::BackgroundWorker::getInstance().run([environment, owner = m_tasks.handle(), this] {
        environment->soundPreload();
        owner.post([this] { directUpdateCheck(); });
    });
    if (!started)
        fail();
}

void IntroScene::directUpdateCheck()
{
    if (MemberInfo::IsUpdateDirect == 0) {
        callMainScene();
        return;
    }
    const int installedVersion = KDUtils::to_int(KDEnvironment::getInstance()->getVersion());
    // Only a higher server version blocks: with 12 on the server, 11 installed brings up the popup
    // and 12 goes on. Neither popup button leads to the main menu.
    if (MemberInfo::App_Version > installedVersion) {
        m_spinner->setVisible(false);
        KDEnvironment::getInstance()->showAlertView("업데이트",
                                                    "최신버전으로 업데이트 해주세요.\n업데이트 후 이용이 가능합니다.",
                                                    "업데이트", "취소", kUpdatePopupTag, this);
        return;
    }
    callMainScene();
}

void IntroScene::callMainScene()
{
    KDEnvironment::getInstance()->showEventAlert();
    engine::Director::getInstance().replaceScene(MainScene::createScene());
}

// --- Popups ---

void IntroScene::fail()
{
    m_spinner->setVisible(false);
    KDEnvironment::getInstance()->showAlertView(
        "오류", "내 정보를 가져오는데 실패 하였습니다.\n인터넷 연결을 확인해 주세요.\n재시도 하시겠습니까?", "재시도",
        "종료", kFailPopupTag, this);
}

void IntroScene::onKDEnvironmentAlertDone(int tag)
{
    if (tag == kFailPopupTag) {
        // Everything the last attempt left on screen is reset before the chain starts again at its
        // first link, not at the one that failed.
        m_step = 0;
        m_spinner->setVisible(true);
        m_progressBar->setPercentage(0);
        DoAndroidInit();
    } else if (tag == kUpdatePopupTag) {
        // The market page is requested before the exit, since nothing can be opened afterwards.
        KDEnvironment::JniShowAndroidMarket(KDEnvironment::getInstance()->getPackageName().c_str());
        KDEnvironment::getInstance()->exit();
    }
}

void IntroScene::onKDEnvironmentAlertCancel(int tag)
{
    if (tag == kFailPopupTag || tag == kUpdatePopupTag)
        KDEnvironment::getInstance()->exit();
}
