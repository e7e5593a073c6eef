#include "start/MainScene.h"

#include "app/KDEnvironment.h"
#include "app/KDUtils.h"

#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"

namespace {

const char* const kClickSound = "sounds/sound_btn_click.mp3";

} // namespace

engine::Scene* MainScene::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    MainScene* layer = MainScene::create();
    if (scene && layer)
        scene->addChild(layer, 0, kTag);
    return scene;
}

MainScene* MainScene::create()
{
    auto* layer = new MainScene();
    return engine::finishCreate(layer, layer->init());
}

MainScene::MainScene()
{
    KDEnvironment::getInstance()->setCurSceneScreen(1001);
}

bool MainScene::init()
{
    if (!KDMainLayer::init())
        return false;
    setClassName("MainScene");
    const float W = m_winWidth;
    const float H = m_winHeight;

    auto* background = engine::Sprite::create("images/main/main_bg.png");
    background->setPosition(W / 2, H / 2);
    addChild(background);

    auto* single = engine::MenuItemImage::create("images/main/main_start_btn_n.png", "images/main/main_start_btn_s.png",
                                                 [this](engine::Ref* sender) { startBtnCallBack(sender); });
    single->setAnchorPoint(engine::Vec2(0.5f, 0));
    single->setPosition(W / 2 - single->getContentSize().width / 2 - 2, 374);

    auto* multi = engine::MenuItemImage::create("images/main/main_start_btn2_n.png", "images/main/main_start_btn2_s.png",
                                                [this](engine::Ref* sender) { startBtnCallBack2(sender); });
    multi->setAnchorPoint(engine::Vec2(0.5f, 0));
    multi->setPosition(W / 2 + multi->getContentSize().width / 2 + 2, 374);

    auto* notice = engine::MenuItemImage::create("images/main/main_notice_btn_n.png", "images/main/main_notice_btn_s.png",
                                                 [this](engine::Ref* sender) { noticeBtnCallBack(sender); });
    notice->setAnchorPoint(engine::Vec2(0, 1));
    notice->setPosition(10, H - 10);

    m_menu = engine::Menu::create({single, multi, notice});
    m_menu->setPosition(0, 0);
    addChild(m_menu);
    return true;
}

void MainScene::startBtnCallBack(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
}

void MainScene::startBtnCallBack2(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
}

void MainScene::noticeBtnCallBack(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
    KDEnvironment::JniShowNoticeWeb();
}

void MainScene::buttonEnable()
{
    m_menu->setEnabled(true);
}

void MainScene::buttonDisable()
{
    m_menu->setEnabled(false);
}
