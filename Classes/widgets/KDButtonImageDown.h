#pragma once

#include "widgets/KDImageDownload.h"

#include "engine/scene/ui/Button.h"

#include <string>

class KDButtonImageDownDelegate;

namespace engine {
class HttpClient;
class HttpResponse;
class Menu;
class Ref;
class Sprite;
} // namespace engine

// A button whose pictures are downloaded from a URL. While loading it shows
// a turning spinner and takes no touches; once the picture is saved it is the
// button's normal, disabled and (if asked) pressed image, scaled to the target
// size, and its touches go to the delegate; after a failure it shows a retry
// image that downloads again.
class KDButtonImageDown : public engine::Button {
public:
    using State = KDImageDownload::State;

    // `width` x `height` is the content size; the picture is shown at
    // `imageWidth` x `imageHeight` (0 on an axis keeps its own size there).
    static KDButtonImageDown* create(const std::string& url, float width, float height, float imageWidth,
                                     float imageHeight, bool pressedUsesImage);

    void setDelegate(KDButtonImageDownDelegate* delegate) { m_delegate = delegate; }

    void start();
    void refreshBtnCallBack(engine::Ref* sender);
    void onImageDownLoaded(engine::HttpClient* client, engine::HttpResponse* response);
    void fail();
    // Owners call this before the button's screen or popup goes away.
    void stopResponseCallBack();
    void touchEvent(engine::Ref* sender, engine::Button::TouchEventType phase);

    State getState() const { return m_download.state(); }
    const std::string& getUrl() const { return m_download.url(); }
    engine::Sprite* getSpinner() const { return m_download.spinner(); }
    engine::Menu* getRetryMenu() const { return m_download.retryMenu(); }

protected:
    KDButtonImageDown() = default;
    bool initWithUrl(const std::string& url, float width, float height, float imageWidth, float imageHeight,
                     bool pressedUsesImage);

private:
    // The decoded and saved picture, back from the picture worker; nothing for a failure.
    void showSaved(const std::optional<KDImageDownload::SavedPicture>& picture);

    KDButtonImageDownDelegate* m_delegate = nullptr; // not owned; the owner stops the download before it goes
    KDImageDownload m_download;
    float m_targetWidth = 0;
    float m_targetHeight = 0;
    bool m_pressedUsesImage = false;
};
