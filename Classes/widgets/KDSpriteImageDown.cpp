/*
 * Drives a sprite through its download: start() sends the request, the reply is checked and handed
 * to m_download, and showSaved() puts the saved file on the sprite. A failed send, a missing
 * picture or a missing texture ends in fail(). The refresh callback begins the same path again
 * with the url kept in m_download.
 */
#include "widgets/KDSpriteImageDown.h"

#include "engine/network/HttpResponse.h"

KDSpriteImageDown* KDSpriteImageDown::create(const std::string& url, float width, float height)
{
    auto* sprite = new KDSpriteImageDown();
    return engine::finishCreate(sprite, sprite->initWithUrl(url, width, height));
}

bool KDSpriteImageDown::initWithUrl(const std::string& url, float width, float height)
{
    if (!engine::Sprite::init())
        return false;
    setClassName("KDSpriteImageDown");
    m_targetWidth = width;
    m_targetHeight = height;
    setContentSize(engine::Size(width, height));
    m_download.setUrl(url);
    m_download.build(this, engine::Size(width, height), [this](engine::Ref* sender) { refreshBtnCallBack(sender); });
    start();
    return true;
}

void KDSpriteImageDown::start()
{
    const bool sent = m_download.start(
        [this](engine::HttpClient* client, engine::HttpResponse* response) { onImageDownLoaded(client, response); });
    if (!sent)
        fail();
}

void KDSpriteImageDown::refreshBtnCallBack(engine::Ref*)
{
    start();
}

void KDSpriteImageDown::onImageDownLoaded(engine::HttpClient*, engine::HttpResponse* response)
{
    // A null response skips this test and goes on to processReply().
    if (response && !m_download.isPendingReply(response))
        return; // an answer to a request this sprite no longer waits for
    m_download.processReply(response,
                            [this](std::optional<KDImageDownload::SavedPicture> picture) { showSaved(picture); });
}

void KDSpriteImageDown::showSaved(const std::optional<KDImageDownload::SavedPicture>& picture)
{
    if (!picture) {
        fail();
        return;
    }
    setTexture(picture->path);
    // setTexture() is given just a path here, so the texture itself is checked before the picture
    // counts as shown.
    if (!getTexture()) {
        fail();
        return;
    }
    m_download.showPicture();
    // Each axis is scaled alone, so proportions may change: a target width of 100 and a picture
    // 400 pixels wide give 0.25. A target of 0 leaves that axis unscaled.
    if (m_targetWidth > 0)
        setScaleX(m_targetWidth / static_cast<float>(picture->pixelWidth));
    if (m_targetHeight > 0)
        setScaleY(m_targetHeight / static_cast<float>(picture->pixelHeight));
}

void KDSpriteImageDown::fail()
{
    m_download.fail();
}

void KDSpriteImageDown::stopResponseCallBack()
{
    m_download.stopResponseCallBack();
}
