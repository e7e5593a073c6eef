#include "widgets/KDImageDownload.h"

#include "engine/base/FileUtils.h"
#include "engine/base/TaskQueue.h"
#include "engine/image/Image.h"
#include "engine/image/PictureWorker.h"
#include "engine/image/TextureCache.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpResponse.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/CompositeActions.h"
#include "engine/scene/actions/IntervalActions.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"
#include "engine/services/UserDefault.h"

#include <string_view>

namespace {

const char* const kSpinnerImage = "images/progress_img.png";
const char* const kRefreshImage = "images/refresh_img.png";
constexpr float kSpinnerDegreesPerSecond = 270;
constexpr int kOverlayZOrder = 10;
constexpr engine::Color3B kPressedGrey(166, 166, 166);

constexpr std::string_view kTemporarySuffix = ".tmp";

bool isSafeFileName(const std::string& name)
{
    // A leading dot also covers "." and "..": hidden names are where the
    // platform keeps its own files beside the game's, and no picture has one.
    if (name.empty() || name.front() == '.')
        return false;
    for (const unsigned char c : name) {
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\')
            return false;
    }
    // Files are written whole under a temporary name first; a picture must not
    // take the place of another file's half-written copy.
    if (name.ends_with(kTemporarySuffix))
        return false;
    // The stored settings share the directory; a picture must not replace them.
    return name != engine::UserDefault::fileName();
}

} // namespace

KDImageDownload::~KDImageDownload()
{
    stopResponseCallBack();
}

void KDImageDownload::build(engine::Node* widget, engine::Size size, std::function<void(engine::Ref*)> retry)
{
    const engine::Vec2 centre(size.width / 2, size.height / 2);

    m_spinner = engine::Sprite::create(kSpinnerImage);
    m_spinner->setPosition(centre);
    widget->addChild(m_spinner, kOverlayZOrder);

    auto* item = engine::MenuItemImage::create(kRefreshImage, kRefreshImage, std::move(retry));
    if (engine::Sprite* selected = item->getSelectedImage())
        selected->setColor(kPressedGrey);
    item->setPosition(centre);
    m_retryMenu = engine::Menu::create({item});
    m_retryMenu->setPosition(0, 0);
    m_retryMenu->setVisible(false);
    widget->addChild(m_retryMenu, kOverlayZOrder);
}

std::optional<std::string> KDImageDownload::cacheFileName(const std::string& url)
{
    const size_t slash = url.rfind('/');
    if (slash == std::string::npos)
        return std::nullopt;
    std::string name = url.substr(slash + 1);
    if (!isSafeFileName(name))
        return std::nullopt;
    return name;
}

bool KDImageDownload::start(engine::HttpResponseCallback onReply)
{
    stopResponseCallBack();

    // A restart must not stack a second rotation on the first.
    m_spinner->stopAllActions();
    m_spinner->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, kSpinnerDegreesPerSecond)));
    m_spinner->setVisible(true);
    m_retryMenu->setVisible(false);
    m_state = State::Loading;

    const std::optional<std::string> fileName = cacheFileName(m_url);
    if (!fileName)
        return false;

    auto* request = new engine::HttpRequest();
    request->setUrl(m_url);
    request->setRequestType(engine::HttpRequest::Type::Get);
    request->setTag(*fileName);
    request->setResponseCallback(std::move(onReply));
    m_pending = request; // keeps the reference `new` gave us
    engine::HttpClient::getInstance()->sendImmediate(request);
    return true;
}

bool KDImageDownload::isPendingReply(const engine::HttpResponse* response) const
{
    return response && m_pending && response->getHttpRequest() == m_pending;
}

void KDImageDownload::processReply(engine::HttpResponse* response, Ready ready)
{
    std::string fileName;
    if (m_pending) {
        fileName = m_pending->getTag();
        m_pending->release();
        m_pending = nullptr;
    }
    if (!response || !response->isSucceed() || fileName.empty()
        || response->getResponseData().size() > kMaxPictureBytes) {
        ready(std::nullopt);
        return;
    }

    const std::vector<char>& body = response->getResponseData();
    std::vector<unsigned char> bytes(body.begin(), body.end());
    std::string path = engine::FileUtils::getInstance().getWritablePath() + fileName;
    m_processing = std::make_shared<char>();
    std::weak_ptr<char> waiting = m_processing;
    // Runs only while this download still waits, so `this` is alive then.
    auto done = [this, ready](std::optional<SavedPicture> picture) {
        m_processing.reset();
        ready(std::move(picture));
    };

    const bool started = engine::pictureWorker().run(
        [bytes = std::move(bytes), path = std::move(path), waiting, ready = std::move(done)]() mutable {
        std::optional<engine::Image> image = engine::Image::decode(bytes.data(), bytes.size(), kMaxPicturePixels);
        if (image && !image->savePng(path))
            image.reset();
        engine::runOnEngineThread(
            [image = std::move(image), path = std::move(path), waiting, ready = std::move(ready)]() mutable {
            const std::shared_ptr<char> stillWaiting = waiting.lock();
            if (!stillWaiting)
                return; // restarted, stopped or gone meanwhile
            if (!image) {
                ready(std::nullopt);
                return;
            }
            SavedPicture saved;
            saved.path = path;
            saved.pixelWidth = image->width();
            saved.pixelHeight = image->height();
                    // The file was replaced on disk; its texture is the picture just decoded.
            engine::TextureCache::getInstance().addImage(path, std::move(*image));
            ready(std::move(saved));
        });
    });
    if (!started) {
        m_processing.reset();
        ready(std::nullopt); // no thread for the picture: it fails like a broken one
    }
}

void KDImageDownload::stopSpinner()
{
    m_spinner->stopAllActions();
    m_spinner->setRotation(0);
    m_spinner->setVisible(false);
}

void KDImageDownload::showPicture()
{
    stopSpinner();
    m_state = State::Shown;
}

void KDImageDownload::fail()
{
    stopSpinner();
    m_retryMenu->setVisible(true);
    m_state = State::Failed;
}

void KDImageDownload::stopResponseCallBack()
{
    m_processing.reset();
    if (!m_pending)
        return;
    m_pending->setResponseCallback(nullptr);
    m_pending->release();
    m_pending = nullptr;
}
