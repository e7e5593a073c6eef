/*
 * Builds a small test screen whose widgets all report through one status label. Button callbacks,
 * alert answers and edit box events each end in setStatus, which replaces the text, so the driver
 * can read the label to learn what happened last. init creates the label before the widgets that
 * write to it.
 */
#include "platform/headless/WidgetGallery.h"

#include "app/KDEnvironment.h"

#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"
#include "engine/services/AudioEngine.h"

namespace {

constexpr const char* kClickSound = "sounds/sound_btn_click.mp3";

// A menu item of a fixed size with a coloured face, so that it can be hit and
// seen even where the pictures have not been generated.
engine::MenuItemImage* galleryItem(const std::string& name, const std::string& caption, engine::Vec2 at,
                                   engine::MenuItem::Callback callback)
{
    auto* item = engine::MenuItemImage::create("images/popup_btn_n.png", "images/popup_btn_s.png", std::move(callback));
    const engine::Size size(320, 100);
    item->setContentSize(size);
    item->setName(name);
    item->setPosition(at);
    // Order -1 puts the face behind the caption, which is added at the default order.
    item->addChild(engine::LayerColor::create(engine::Color4B(60, 120, 200, 255), size.width, size.height), -1);
    auto* label = engine::Label::createWithSystemFont(caption, "", 30);
    label->setPosition(size.width / 2, size.height / 2);
    item->addChild(label);
    return item;
}

} // namespace

engine::Scene* WidgetGallery::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(create(), 0, kTag);
    return scene;
}

WidgetGallery* WidgetGallery::create()
{
    auto* gallery = new WidgetGallery();
    return engine::finishCreate(gallery, gallery->init());
}

bool WidgetGallery::init()
{
    if (!Layer::init())
        return false;
    setClassName("WidgetGallery");
    addChild(engine::LayerColor::create(engine::Color4B(245, 240, 225, 255), 720, 1280), -1);

    m_status = engine::Label::createWithSystemFont("ready", "", 32);
    m_status->setName("status");
    m_status->setColor(engine::Color3B(20, 20, 20));
    m_status->setPosition(360, 1100);
    addChild(m_status);

    // The callbacks hold a plain `this`; the items sit in a menu that is a child of this layer.
    auto* tap = galleryItem("tapButton", "탭", {360, 900}, [this](engine::Ref*) {
        engine::AudioEngine::getInstance().playEffect(kClickSound);
        // Counts before printing, so the first tap reads "tapped 1". The number lets the driver
        // tell repeated taps apart.
        setStatus("tapped " + std::to_string(++m_taps));
    });
    auto* alert = galleryItem("alertButton", "알림", {360, 760}, [this](engine::Ref*) {
        engine::AudioEngine::getInstance().playEffect(kClickSound);
        // The answer comes back to this layer as the delegate, carrying kAlertTag: confirming
        // shows "alert done 7", cancelling "alert cancel 7".
        KDEnvironment::getInstance()->showAlertView("알림", "네이티브 대화상자", "확인", "취소", kAlertTag, this);
        setStatus("alert open");
    });
    m_menu = engine::Menu::create({tap, alert});
    // With the menu at the origin, the item positions above are also positions in this layer.
    m_menu->setPosition(0, 0);
    addChild(m_menu);

    engine::EditBox* box = engine::EditBox::create(engine::Size(400, 80), "images/popup_bg.png");
    box->setName("nameBox");
    box->setPosition(360, 600);
    box->setPlaceHolder("닉네임");
    box->setMaxLength(8);
    // Without the delegate the box would still take text, but the status would not follow it.
    box->setDelegate(this);
    addChild(box);
    return true;
}

// Switches the two menu buttons only; the edit box is left as it is.
void WidgetGallery::buttonEnable()
{
    m_menu->setEnabled(true);
}

void WidgetGallery::buttonDisable()
{
    m_menu->setEnabled(false);
}

void WidgetGallery::onKDEnvironmentAlertDone(int tag)
{
    setStatus("alert done " + std::to_string(tag));
}

void WidgetGallery::onKDEnvironmentAlertCancel(int tag)
{
    setStatus("alert cancel " + std::to_string(tag));
}

void WidgetGallery::editBoxEditingDidBegin(engine::EditBox*)
{
    setStatus("began");
}

void WidgetGallery::editBoxTextChanged(engine::EditBox*, const std::string& text)
{
    setStatus("changed:" + text);
}

void WidgetGallery::editBoxReturn(engine::EditBox*)
{
    setStatus("return");
}

void WidgetGallery::editBoxEditingDidEnd(engine::EditBox* box)
{
    // After a return the status keeps both: the order is what the driver checks.
    const std::string before = m_status->getString() == "return" ? "return," : "";
    // With "abc" in the box, ending right after a return shows "return,ended:abc", otherwise
    // "ended:abc". A status set between the two events would lose the "return," part.
    setStatus(before + "ended:" + box->getText());
}

void WidgetGallery::setStatus(const std::string& text)
{
    m_status->setString(text);
}
