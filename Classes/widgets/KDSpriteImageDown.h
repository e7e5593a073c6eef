#pragma once

#include "widgets/KDImageDownload.h"

#include "engine/scene/Sprite.h"

#include <string>

namespace engine {
class HttpClient;
class HttpResponse;
class Menu;
class Ref;
} // namespace engine

// A sprite whose picture is downloaded from a URL: a turning spinner while
// loading, the picture scaled to the target size once saved, a retry image
// after a failure. It has no touch handling of its own.
class KDSpriteImageDown : public engine::Sprite {
public:
    using State = KDImageDownload::State;

    // `width` x `height` is both the content size and the size the picture
    // is shown at; 0 on an axis keeps the picture's own size on it.
    static KDSpriteImageDown* create(const std::string& url, float width, float height);

    void start();
    void refreshBtnCallBack(engine::Ref* sender);
    void onImageDownLoaded(engine::HttpClient* client, engine::HttpResponse* response);
    void fail();
    // Owners call this before the sprite's screen goes away.
    void stopResponseCallBack();

    State getState() const { return m_download.state(); }
    const std::string& getUrl() const { return m_download.url(); }
    engine::Sprite* getSpinner() const { return m_download.spinner(); }
    engine::Menu* getRetryMenu() const { return m_download.retryMenu(); }

protected:
    KDSpriteImageDown() = default;
    bool initWithUrl(const std::string& url, float width, float height);

private:
    // The decoded and saved picture, back from the picture worker; nothing for a failure.
    void showSaved(const std::optional<KDImageDownload::SavedPicture>& picture);

    KDImageDownload m_download;
    float m_targetWidth = 0;
    float m_targetHeight = 0;
};
