#pragma once

#include "engine/base/Geometry.h"
#include "engine/network/HttpRequest.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class HttpResponse;
class Menu;
class Node;
class Ref;
class Sprite;
} // namespace engine

// What KDButtonImageDown and KDSpriteImageDown share: the spinner and the
// retry image on the widget, the one request in flight, and the cached file
// in the writable path named after the URL's last segment.
//
// The file name comes from the server, so a name that could reach outside
// the writable directory (empty, "..", a backslash, a control character) or
// land on a file the game or the platform keeps there (the stored settings,
// a hidden name, a temporary copy ending in ".tmp") is refused: the widget
// goes to the retry state and nothing is written. A body that does not decode as a
// picture is a failure too, never a file.
//
// Decoding the body and writing the cached file run on the engine's picture
// worker: a frame never waits for a picture. Until the result is back the
// widget stays in loading, spinner turning.
class KDImageDownload {
public:
    enum class State { Loading, Shown, Failed };

    // A downloaded picture larger than these is a failure: the biggest one
    // the game shows is the 720 x 1200 notice image.
    static constexpr size_t kMaxPictureBytes = 4u << 20;
    static constexpr int64_t kMaxPicturePixels = 2048 * 2048;

    struct SavedPicture {
        std::string path;
        int pixelWidth = 0;
        int pixelHeight = 0;
    };

    KDImageDownload() = default;
    KDImageDownload(const KDImageDownload&) = delete;
    KDImageDownload& operator=(const KDImageDownload&) = delete;
    // Drops a reply still on its way: the widget that owns this is going.
    ~KDImageDownload();

    // Adds the spinner and the hidden retry menu to `widget`, both at the
    // centre of `size` with z-order 10.
    void build(engine::Node* widget, engine::Size size, std::function<void(engine::Ref*)> retry);

    void setUrl(std::string url) { m_url = std::move(url); }
    const std::string& url() const { return m_url; }

    // Spinner on, retry hidden, and a GET for the URL whose reply goes to
    // `onReply`. A request still pending is dropped first. False when the
    // URL names no usable file: nothing was sent and the caller fails.
    bool start(engine::HttpResponseCallback onReply);

    // The reply to the pending request, decoded and saved as a PNG under its
    // file name on the picture worker; `ready` then runs on the engine thread
    // with the picture (its texture already cached under the path), or with
    // nothing when the download failed or the body is not a picture. It does
    // not run when the download is started again, stopped or destroyed first.
    using Ready = std::function<void(std::optional<SavedPicture>)>;
    void processReply(engine::HttpResponse* response, Ready ready);
    // True when `response` answers the request this download waits for.
    bool isPendingReply(const engine::HttpResponse* response) const;

    // Spinner stopped, upright and hidden; `failed` then shows the retry image.
    void showPicture();
    void fail();

    // A reply arriving later reaches nobody, nor does a picture still on the
    // worker; the spinner keeps turning.
    void stopResponseCallBack();
    bool hasPendingRequest() const { return m_pending != nullptr; }
    // A reply is being decoded and saved on the picture worker.
    bool isProcessing() const { return m_processing != nullptr; }

    State state() const { return m_state; }
    engine::Sprite* spinner() const { return m_spinner; }
    engine::Menu* retryMenu() const { return m_retryMenu; }

    // The part of the URL after its last "/", query string included; empty
    // when that part cannot safely name a file in the writable directory.
    static std::optional<std::string> cacheFileName(const std::string& url);

private:
    void stopSpinner();

    std::string m_url;
    State m_state = State::Loading;
    engine::HttpRequest* m_pending = nullptr; // retained while in flight
    // Alive while a reply is on the picture worker; the job's result is
    // dropped once this is reset (restart, stop, destruction).
    std::shared_ptr<char> m_processing;
    engine::Sprite* m_spinner = nullptr;      // not owned; a child of the widget
    engine::Menu* m_retryMenu = nullptr;      // not owned; a child of the widget
};
