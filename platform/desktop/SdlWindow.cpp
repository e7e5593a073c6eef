#include "platform/desktop/SdlWindow.h"

#include "engine/render/Canvas.h"
#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Room left for the desktop's panels and the window's title bar.
constexpr int kScreenMargin = 64;

// The largest size with the frame's proportions that fits the usable screen,
// never larger than the frame itself.
SDL_Point initialSize()
{
    constexpr double width = engine::Renderer::kFrameWidth;
    constexpr double height = engine::Renderer::kFrameHeight;
    SDL_Rect usable{0, 0, static_cast<int>(width), static_cast<int>(height) + kScreenMargin};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        SDL_GetDisplayBounds(0, &usable);
    const double scale = std::min({1.0, (usable.w - kScreenMargin) / width, (usable.h - kScreenMargin) / height});
    const double fitted = std::max(scale, 0.2);
    return SDL_Point{static_cast<int>(std::lround(width * fitted)), static_cast<int>(std::lround(height * fitted))};
}

bool isHeadlessVideoDriver(const char* name)
{
    return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}

} // namespace

struct SdlWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;

    ~Impl()
    {
        if (texture)
            SDL_DestroyTexture(texture);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

std::unique_ptr<SdlWindow> SdlWindow::open(const std::string& title, std::string* error)
{
    auto fail = [error](const std::string& what) {
        if (error)
            *error = what + ": " + SDL_GetError();
        return nullptr;
    };
    // A laptop's screen saver may blank the screen while somebody plays.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail("no display");
    auto impl = std::make_unique<Impl>();
    // SDL falls back to an invisible window without a display; the game would
    // then run for nobody. Only a driver asked for by name is taken.
    if (isHeadlessVideoDriver(SDL_GetCurrentVideoDriver()) && !std::getenv("SDL_VIDEODRIVER")) {
        if (error)
            *error = "no display";
        return nullptr;
    }
    const SDL_Point size = initialSize();
    impl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                                    SDL_WINDOW_RESIZABLE);
    if (!impl->window)
        return fail("cannot open a window");
    impl->renderer = SDL_CreateRenderer(impl->window, -1, 0);
    if (!impl->renderer)
        impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
    if (!impl->renderer)
        return fail("cannot draw into the window");
    impl->texture = SDL_CreateTexture(impl->renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                      engine::Renderer::kFrameWidth, engine::Renderer::kFrameHeight);
    if (!impl->texture)
        return fail("cannot make the frame texture");
    // The frame is opaque: it replaces what is under it.
    SDL_SetTextureBlendMode(impl->texture, SDL_BLENDMODE_NONE);
    // The keyboard opens when an edit box is being edited, not before.
    SDL_StopTextInput();
    return std::unique_ptr<SdlWindow>(new SdlWindow(std::move(impl)));
}

SdlWindow::SdlWindow(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

SdlWindow::~SdlWindow() = default;

engine::Size SdlWindow::pixelSize() const
{
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(m_impl->renderer, &width, &height) != 0)
        SDL_GetWindowSize(m_impl->window, &width, &height);
    return engine::Size(static_cast<float>(width), static_cast<float>(height));
}

engine::Vec2 SdlWindow::toPixels(int x, int y) const
{
    // On a high-density screen the drawable has more pixels than the window
    // has coordinates.
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(m_impl->window, &width, &height);
    const engine::Size pixels = pixelSize();
    const float sx = width > 0 ? pixels.width / static_cast<float>(width) : 1;
    const float sy = height > 0 ? pixels.height / static_cast<float>(height) : 1;
    return engine::Vec2(static_cast<float>(x) * sx, static_cast<float>(y) * sy);
}

void SdlWindow::upload(const engine::Canvas& frame)
{
    // The frame is opaque, so its premultiplied pixels are the plain ones.
    SDL_UpdateTexture(m_impl->texture, nullptr, frame.pixels(), frame.width() * 4);
    m_pixelsUploaded += static_cast<uint64_t>(frame.width()) * static_cast<uint64_t>(frame.height());
}

void SdlWindow::upload(const engine::Canvas& frame, int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    const SDL_Rect rect{x, y, width, height};
    const uint32_t* first =
        frame.pixels() + static_cast<size_t>(y) * static_cast<size_t>(frame.width()) + static_cast<size_t>(x);
    SDL_UpdateTexture(m_impl->texture, &rect, first, frame.width() * 4);
    m_pixelsUploaded += static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
}

namespace {

std::string takeSdlText(char* text)
{
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

} // namespace

std::string SdlWindow::clipboard() const
{
    return takeSdlText(SDL_GetClipboardText());
}

std::string SdlWindow::primarySelection() const
{
    return takeSdlText(SDL_GetPrimarySelectionText());
}

void SdlWindow::wakeUp()
{
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
}

void SdlWindow::present(const engine::Rect& viewport)
{
    SDL_SetRenderDrawColor(m_impl->renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_impl->renderer);
    const SDL_Rect target{
        static_cast<int>(std::lround(viewport.origin.x)), static_cast<int>(std::lround(viewport.origin.y)),
        static_cast<int>(std::lround(viewport.size.width)), static_cast<int>(std::lround(viewport.size.height))};
    SDL_RenderCopy(m_impl->renderer, m_impl->texture, nullptr, &target);
    SDL_RenderPresent(m_impl->renderer);
    ++m_presented;
}

void SdlWindow::startTextInput(const engine::Rect& area)
{
    SDL_Rect rect{static_cast<int>(area.origin.x), static_cast<int>(area.origin.y), static_cast<int>(area.size.width),
                  static_cast<int>(area.size.height)};
    // The input method puts its candidate window next to the box.
    SDL_SetTextInputRect(&rect);
    SDL_StartTextInput();
}

void SdlWindow::stopTextInput()
{
    SDL_StopTextInput();
}
