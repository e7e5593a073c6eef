/*
 * Takes a button from request to touchable picture. Creation sends the request at once, the reply
 * goes to `m_download` for decoding and saving, and `showSaved` receives the result, which becomes
 * the button's textures or leads to `fail`. The retry image runs the same `start` again, so a
 * second attempt follows the same path as the first.
 */
#include "widgets/KDButtonImageDown.h"

#include "widgets/KDButtonImageDownDelegate.h"

#include "engine/network/HttpResponse.h"

KDButtonImageDown* KDButtonImageDown::create(const std::string& url, float width, float height, float imageWidth,
                                             float imageHeight, bool pressedUsesImage)
{
    auto* button = new KDButtonImageDown();
    return engine::finishCreate(button,
                                button->initWithUrl(url, width, height, imageWidth, imageHeight, pressedUsesImage));
}

bool KDButtonImageDown::initWithUrl(const std::string& url, float width, float height, float imageWidth,
                                    float imageHeight, bool pressedUsesImage)
{
    if (!engine::Button::initWithImages({}, {}, {}))
        return false;
    setClassName("KDButtonImageDown");
    // Kept until `showSaved`, since the scale depends on the picture's pixel size, which is known
    // only after decoding.
    m_targetWidth = imageWidth;
    m_targetHeight = imageHeight;
    setContentSize(engine::Size(width, height));
    m_pressedUsesImage = pressedUsesImage;
    // Without a picture the button lets touches through (the retry image
    // has its own menu); it takes them once the picture is shown.
    setEnabled(false);
    m_download.setUrl(url);
    m_download.build(this, engine::Size(width, height), [this](engine::Ref* sender) { refreshBtnCallBack(sender); });
    // Must follow `build`: starting and failing both use the spinner and the retry menu made
    // there.
    start();
    return true;
}

void KDButtonImageDown::start()
{
    const bool sent = m_download.start(
        [this](engine::HttpClient* client, engine::HttpResponse* response) { onImageDownLoaded(client, response); });
    // No request went out, so no reply will ever come; without this the spinner would turn on.
    if (!sent)
        fail();
}

void KDButtonImageDown::refreshBtnCallBack(engine::Ref*)
{
    start();
}

void KDButtonImageDown::onImageDownLoaded(engine::HttpClient*, engine::HttpResponse* response)
{
    // A null response passes this check, and `processReply` turns it into a failure.
    if (response && !m_download.isPendingReply(response))
        return; // an answer to a request this button no longer waits for
    m_download.processReply(response,
                            [this](std::optional<KDImageDownload::SavedPicture> picture) { showSaved(picture); });
}

void KDButtonImageDown::showSaved(const std::optional<KDImageDownload::SavedPicture>& picture)
{
    if (!picture) {
        fail();
        return;
    }
    loadTextures(picture->path, m_pressedUsesImage ? picture->path : std::string(), picture->path);
    if (getContentSize().width <= 0 || getContentSize().height <= 0) {
        fail();
        return;
    }
    m_download.showPicture();
    // A picture 360 pixels wide with a target of 720 gets a scale of 2; a target of 0 leaves that
    // axis as it is.
    if (m_targetWidth > 0)
        setScaleX(m_targetWidth / static_cast<float>(picture->pixelWidth));
    if (m_targetHeight > 0)
        setScaleY(m_targetHeight / static_cast<float>(picture->pixelHeight));
    setEnabled(true);
    addTouchEventListener(
        [this](engine::Ref* sender, engine::Button::TouchEventType phase) { touchEvent(sender, phase); });
}

void KDButtonImageDown::fail()
{
    m_download.fail();
}

void KDButtonImageDown::stopResponseCallBack()
{
    m_download.stopResponseCallBack();
}

void KDButtonImageDown::touchEvent(engine::Ref* sender, engine::Button::TouchEventType phase)
{
    if (m_delegate)
        m_delegate->onKDButtonImageDownTouchEvent(sender, phase);
}
