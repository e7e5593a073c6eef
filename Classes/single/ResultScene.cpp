#include "single/ResultScene.h"

#include "app/KDEnvironment.h"
#include "app/KDUtils.h"
#include "net/MemberInfo.h"
#include "net/ReplyFields.h"
#include "net/StageInfo.h"
#include "single/GameScene.h"
#include "app/KDSceneParts.h"
#include "single/StageScene.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"

using namespace KDSceneParts;

bool ResultScene::s_updateUnanswered = false;

engine::Scene* ResultScene::createScene(int stage)
{
    engine::Scene* scene = engine::Scene::create();
    ResultScene* layer = ResultScene::create(stage);
    if (scene && layer)
        scene->addChild(layer, 0, kTag);
    return scene;
}

ResultScene* ResultScene::create(int stage)
{
    auto* layer = new ResultScene(stage);
    return engine::finishCreate(layer, layer->init());
}

ResultScene::ResultScene(int stage)
    : m_stage(stage)
{
    KDEnvironment::getInstance()->setCurSceneScreen(4001);
}

bool ResultScene::init()
{
    if (!KDMainLayer::init())
        return false;
    setClassName("ResultScene");
    const float W = m_winWidth;
    const float H = m_winHeight;

    engine::Sprite* background = engine::Sprite::create("images/result/result_bg.png");
    background->setPosition(W / 2, H / 2);
    addChild(background);

    m_progressSprite = createProgressSprite(W, H);
    addChild(m_progressSprite, 10000);

    m_nextButton = engine::MenuItemImage::create("images/result/result_btn_n.png", "images/result/result_btn_s.png",
                                                 [this](engine::Ref* s) { nextBtnCallBack(s); });
    m_nextButton->setAnchorPoint(engine::Vec2(0.5f, 0));
    m_nextButton->setPosition(W / 2, 261);
    m_menu = engine::Menu::create({m_nextButton});
    m_menu->setPosition(0, 0);
    addChild(m_menu);

    // Nobody goes on before the progress is settled.
    buttonDisable();
    return true;
}

void ResultScene::onEnter()
{
    KDMainLayer::onEnter();
    // 0 never shows the ad; 1 and -1 show it after every stage.
    const int interval = MemberInfo::Ad_Full_Show_Num;
    if (interval != 0 && m_stage % interval == 0)
        KDEnvironment::JniShowFullBanner();
    DoUpdateStage();
    KDUtils::playEffect("sounds/sound_result_s.mp3");
}

void ResultScene::DoUpdateStage()
{
    if (m_stage != MemberInfo::CurStage) {
        // A replay of a cleared stage: there is nothing to record.
        buttonEnable();
        m_updated = true;
        return;
    }
    if (s_updateUnanswered) {
        readServerStage();
        return;
    }
    m_stageRequest.reset();
    m_progressSprite->setVisible(true);
    m_updating = true;
    m_stageRequest = std::make_unique<Sp_UpdateStage>();
    m_stageRequest->setDelegate(this);
    m_stageRequest->execute(KDEnvironment::getInstance()->getMemberID().c_str());
}

void ResultScene::readServerStage()
{
    m_memberRequest.reset();
    m_progressSprite->setVisible(true);
    m_updating = true;
    m_memberRequest = std::make_unique<Sp_MemberInfo>();
    m_memberRequest->setDelegate(this);
    m_memberRequest->execute(KDEnvironment::getInstance()->getMemberID().c_str());
}

void ResultScene::onSp_UpdateStageSuccess()
{
    m_updating = false;
    s_updateUnanswered = false;
    buttonEnable();
    m_updated = true;
    m_progressSprite->setVisible(false);
}

void ResultScene::onSp_UpdateStageFail(int code)
{
    m_updating = false;
    // A refusal stored nothing; without an answer the server may have.
    if (code == ReplyFields::kNoAnswer)
        s_updateUnanswered = true;
    m_progressSprite->setVisible(false);
    showRetryAlert();
}

void ResultScene::onSp_MemberInfoSuccess()
{
    // The reply has stored the server's stage: a stage already past this one
    // means the unanswered update was stored, and there is nothing to send.
    s_updateUnanswered = false;
    m_updating = false;
    m_progressSprite->setVisible(false);
    DoUpdateStage();
}

void ResultScene::onSp_MemberInfoFail(int)
{
    m_updating = false;
    m_progressSprite->setVisible(false);
    showRetryAlert();
}

void ResultScene::showRetryAlert()
{
    KDEnvironment::getInstance()->showAlertView(
        "오류",
        "스테이지 업데이트에 실패 하였습니다.\n업데이트를 하지 않으면 다음 스테이지로 가실 수 없습니다.\n재시도 "
        "하시겠습니까?",
        "재시도", "취소", kRetryAlertTag, this);
}

void ResultScene::onKDEnvironmentAlertDone(int tag)
{
    KDUtils::playEffect(kClickSound);
    if (tag == kRetryAlertTag)
        DoUpdateStage();
}

void ResultScene::onKDEnvironmentAlertCancel(int tag)
{
    KDUtils::playEffect(kClickSound);
    // The button works again but only answers with the failure toast.
    if (tag == kRetryAlertTag)
        buttonEnable();
}

void ResultScene::nextBtnCallBack(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
    if (!m_updated) {
        KDUtils::showToast("스테이지 업데이트가 실패 하였습니다.", TOAST_BOTTOM);
        return;
    }
    // After the last stage of the catalogue (or past it) there is no question
    // scene to open: the map shows the coming-soon cell and the review prompt.
    const int stageCount = static_cast<int>(StageInfo::stageInfoList.size());
    if (m_stage >= stageCount)
        engine::Director::getInstance().replaceScene(StageScene::createScene(StageScene::kEntryAllCleared));
    else
        engine::Director::getInstance().replaceScene(GameScene::createScene(m_stage + 1));
}

void ResultScene::buttonEnable()
{
    m_menu->setEnabled(true);
}

void ResultScene::buttonDisable()
{
    m_menu->setEnabled(false);
}
