// KDUtils' toast: a dark strip with a light top line and a white message,
// drawn by the game itself over the running scene. It fades in, stays two
// seconds, fades out and removes itself; toasts do not queue.
#include "app/KDUtils.h"

#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/actions/CompositeActions.h"
#include "engine/scene/actions/InstantActions.h"
#include "engine/scene/actions/IntervalActions.h"

#include <climits>

namespace {

constexpr float kToastHeight = 69;
constexpr uint8_t kStripAlpha = 230;

// Fade in to `alpha`, stay, fade out; the strip itself then removes itself.
engine::FiniteTimeAction* toastFade(uint8_t alpha, bool removeAtEnd)
{
    if (removeAtEnd)
        return engine::Sequence::create({engine::FadeTo::create(0.1f, alpha), engine::DelayTime::create(2.0f),
                                         engine::FadeOut::create(0.3f), engine::RemoveSelf::create()});
    return engine::Sequence::create(
        {engine::FadeTo::create(0.1f, alpha), engine::DelayTime::create(2.0f), engine::FadeOut::create(0.3f)});
}

float toastBottom(ToastPos position, float windowHeight)
{
    switch (position) {
    case TOAST_TOP:
        return windowHeight * 4 / 5;
    case TOAST_CENTER:
        return windowHeight / 2;
    case TOAST_BOTTOM:
    default:
        return windowHeight / 5;
    }
}

} // namespace

void KDUtils::showToast(const char* message, ToastPos position)
{
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    if (!scene)
        return;
    engine::Size window = engine::Director::getInstance().getWinSize();

    auto* strip = engine::LayerColor::create({35, 35, 35, kStripAlpha}, window.width, kToastHeight);
    strip->setClassName("KDToast");
    strip->setOpacity(0);
    strip->setPosition(0, toastBottom(position, window.height));
    scene->addChild(strip, INT_MAX);

    auto* border = engine::LayerColor::create({150, 150, 150, kStripAlpha}, window.width, 1);
    border->setOpacity(0);
    border->setPosition(0, kToastHeight);
    strip->addChild(border);

    auto* label = engine::Label::createWithSystemFont(message ? message : "", "", 28);
    label->setTextColor({255, 255, 255, 255});
    label->setOpacity(0);
    label->setPosition(window.width / 2, kToastHeight / 2);
    strip->addChild(label);

    strip->runAction(toastFade(kStripAlpha, true));
    border->runAction(toastFade(kStripAlpha, false));
    label->runAction(toastFade(255, false));
}
