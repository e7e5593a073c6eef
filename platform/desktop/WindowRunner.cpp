#include "platform/desktop/WindowRunner.h"

#include "engine/base/TaskQueue.h"
#include "engine/scene/Director.h"
#include "engine/scene/View.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ui/EditBox.h"
#include "engine/scene/ui/ScrollView.h"
#include "platform/desktop/SdlWindow.h"
#include "platform/host/Host.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A frame after a long stall (a slow driver command, a dragged window) moves
// the game on by this much at most, so animations do not jump to their end.
constexpr double kLongestFrameSeconds = 0.1;

engine::Director& director()
{
    return engine::Director::getInstance();
}

engine::Vec2 toDesign(engine::Vec2 pixels)
{
    const engine::View* view = director().getView();
    return view ? view->screenToDesign(pixels) : pixels;
}

// One notch of the mouse wheel moves a scroll view's content this far.
constexpr float kWheelStep = 60;

// A design rectangle as whole frame pixels (rows counted from the top), inside the frame.
struct FrameRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

FrameRect frameRect(const engine::Rect& design)
{
    const int frameWidth = engine::Renderer::kFrameWidth;
    const int frameHeight = engine::Renderer::kFrameHeight;
    const int left = std::clamp(static_cast<int>(std::floor(design.minX())), 0, frameWidth);
    const int right = std::clamp(static_cast<int>(std::ceil(design.maxX())), 0, frameWidth);
    const int top = std::clamp(frameHeight - static_cast<int>(std::ceil(design.maxY())), 0, frameHeight);
    const int bottom = std::clamp(frameHeight - static_cast<int>(std::floor(design.minY())), 0, frameHeight);
    return {left, top, right - left, bottom - top};
}

void copyRows(const engine::Canvas& from, engine::Canvas& to, const FrameRect& rect)
{
    const size_t stride = static_cast<size_t>(from.width());
    for (int row = rect.y; row < rect.y + rect.height; ++row) {
        const size_t offset = static_cast<size_t>(row) * stride + static_cast<size_t>(rect.x);
        std::memcpy(to.pixels() + offset, from.pixels() + offset, static_cast<size_t>(rect.width) * 4);
    }
}

bool isLayoutSwitch(const SDL_Keysym& key)
{
    if (key.scancode == SDL_SCANCODE_LANG1 || key.sym == SDLK_RALT || key.sym == SDLK_MODE)
        return true;
    return key.sym == SDLK_SPACE && (key.mod & KMOD_SHIFT) != 0;
}

} // namespace

WindowRunner::WindowRunner(Host& host, SdlWindow& window, Driver::LifecycleHandler lifecycle)
    : m_host(host)
    , m_window(window)
    , m_lifecycle(std::move(lifecycle))
    , m_overlay(host)
    , m_lastFrame(Clock::now())
    , m_nextFrame(m_lastFrame)
{
    engine::EditBox::setKeyboardObserver([this](engine::EditBox* box, bool opened) { onKeyboard(box, opened); });
    engine::EditBox::setKeyboardCommitter([this] { m_textEntry.commitPending(); });
    engine::engineThreadQueue().setWakeUp(&SdlWindow::wakeUp);
}

WindowRunner::~WindowRunner()
{
    engine::engineThreadQueue().setWakeUp(nullptr);
    engine::EditBox::setKeyboardCommitter(nullptr);
    engine::EditBox::setKeyboardObserver(nullptr);
}

double WindowRunner::time() const
{
    return director().getTotalTime();
}

bool WindowRunner::ended() const
{
    return m_closed || director().isMainLoopEnded() || m_host.sandbox().exitRequested;
}

void WindowRunner::runFrame()
{
    runFrameOnly();
    waitForNextFrame();
}

void WindowRunner::waitAfterFrame(Wait wait)
{
    const std::optional<double> still = wait == Wait::RestWhileStill ? stillFor() : std::nullopt;
    if (still)
        sleepWhileStill(*still);
    else
        waitForNextFrame();
}

void WindowRunner::runFrameOnly()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handleEvent(event);

    const Clock::time_point now = Clock::now();
    const double elapsed = std::chrono::duration<double>(now - m_lastFrame).count();
    m_lastFrame = now;
    director().mainLoop(static_cast<float>(std::clamp(elapsed, 0.0, kLongestFrameSeconds)));

    if (m_overlay.update(time()))
        m_overlayChanged = true;
    showFrame();
}

void WindowRunner::showFrame()
{
    const bool gameDrew = m_sceneRenderer.render(director().getRunningScene());
    const bool caretTurned = m_textEntry.updateCaret(time());
    const bool editing = engine::EditBox::getEditingBox() != nullptr;
    if (gameDrew || m_overlayChanged) {
        const bool overlaid = m_overlay.visible() || editing;
        if (overlaid) {
            const engine::Canvas& frame = m_renderer.frame();
            std::memcpy(m_composed.pixels(), frame.pixels(),
                        static_cast<size_t>(frame.width()) * static_cast<size_t>(frame.height()) * 4);
            m_composed.resetDrawState();
            m_textEntry.draw(m_composed);
            m_overlay.draw(m_composed);
        }
        m_window.upload(overlaid ? m_composed : m_renderer.frame());
        m_overlayChanged = false;
        m_needsPresent = true;
    } else if (caretTurned && editing) {
        // Only the caret changed: its own few pixels are drawn and sent again.
        const engine::Rect caret = m_textEntry.caretRect();
        const FrameRect rows = frameRect(caret);
        copyRows(m_renderer.frame(), m_composed, rows);
        m_composed.resetDrawState();
        if (m_textEntry.caretShown())
            m_textEntry.drawCaret(m_composed);
        if (!m_overlay.visible()) {
            m_window.upload(m_composed, rows.x, rows.y, rows.width, rows.height);
            m_needsPresent = true;
        } else {
            m_overlayChanged = true; // the overlay lies over the box: draw it all next frame
        }
    }
    if (m_needsPresent && !m_minimised) {
        const engine::View* view = director().getView();
        const engine::Size size = m_window.pixelSize();
        m_window.present(view ? view->getViewport() : engine::Rect(0, 0, size.width, size.height));
        m_needsPresent = false;
        ++m_framesShown;
    }
}

void WindowRunner::waitForNextFrame()
{
    const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameSeconds));
    m_nextFrame += frame;
    Clock::time_point now = Clock::now();
    // Behind by more than a frame (a stall): start counting again from now
    // rather than running frames back to back to catch up.
    if (m_nextFrame < now - frame)
        m_nextFrame = now;
    while (!ended() && now < m_nextFrame) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(m_nextFrame - now).count();
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(std::max<long long>(wait, 1)))) {
            handleEvent(event);
            while (SDL_PollEvent(&event))
                handleEvent(event);
        }
        now = Clock::now();
    }
}

std::optional<double> WindowRunner::stillFor()
{
    engine::Director& game = director();
    const bool toShow = m_overlayChanged || (m_needsPresent && !m_minimised);
    if (toShow || ended() || game.getPendingScene() || engine::engineThreadQueue().pendingCount() > 0)
        return std::nullopt;
    // In the background timers and actions are frozen: only input or a
    // delivery can change anything.
    if (!game.isAnimating())
        return std::numeric_limits<double>::infinity();
    if (game.getActionManager().hasActionThatNeedsFrames())
        return std::nullopt;
    const double still =
        std::min<double>(game.getScheduler().secondsUntilDue(), m_textEntry.secondsUntilCaretTurns(time()));
    // Due within a frame anyway: frames at their pace are as cheap.
    if (still < kFrameSeconds)
        return std::nullopt;
    return still;
}

void WindowRunner::sleepWhileStill(double seconds)
{
    // A millisecond more, so that what is due has fallen due on waking; an
    // hour at most, for SDL's integer milliseconds.
    constexpr double kLongestSleepSeconds = 3600;
    SDL_Event event;
    const bool woken = std::isinf(seconds)
        ? SDL_WaitEvent(&event) != 0
        : SDL_WaitEventTimeout(&event, static_cast<int>(std::ceil(std::min(seconds, kLongestSleepSeconds) * 1000)) + 1)
            != 0;
    // Nothing moved while it slept, so the timers catch up with the whole
    // sleep at once and the next frame starts from now.
    const Clock::time_point now = Clock::now();
    director().passIdleTime(static_cast<float>(std::chrono::duration<double>(now - m_lastFrame).count()));
    m_lastFrame = now;
    m_nextFrame = now;
    if (!woken)
        return;
    handleEvent(event);
    while (SDL_PollEvent(&event))
        handleEvent(event);
}

void WindowRunner::handleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        m_closed = true;
        break;
    case SDL_WINDOWEVENT:
        handleWindowEvent(event);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT)
            mouseDown(event.button.x, event.button.y);
        else if (event.button.button == SDL_BUTTON_X1)
            pressBack();
        else if (event.button.button == SDL_BUTTON_MIDDLE)
            paste(m_window.primarySelection());
        break;
    case SDL_MOUSEWHEEL:
        scrollWheel(event.wheel.preciseX, event.wheel.preciseY, event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED);
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.state & SDL_BUTTON_LMASK)
            mouseMoved(event.motion.x, event.motion.y);
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT)
            mouseUp(event.button.x, event.button.y);
        break;
    case SDL_KEYDOWN:
        if (isLayoutSwitch(event.key.keysym)) {
            if (!event.key.repeat)
                switchLayout(event.key.keysym.sym == SDLK_SPACE);
            break;
        }
        if (event.key.keysym.sym == SDLK_v && (event.key.keysym.mod & KMOD_CTRL)) {
            paste(m_window.clipboard());
            break;
        }
        switch (event.key.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            // A held key repeats; the phone's back key does not.
            if (!event.key.repeat)
                pressBack();
            break;
        case SDLK_BACKSPACE:
            m_textEntry.backspace();
            m_overlayChanged = true;
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            if (!event.key.repeat)
                m_textEntry.pressReturn();
            break;
        default:
            break;
        }
        break;
    case SDL_TEXTINPUT:
        // The space of Shift+Space switched the layout; it is not typed.
        if (m_swallowSpace && std::strcmp(event.text.text, " ") == 0) {
            m_swallowSpace = false;
            break;
        }
        m_swallowSpace = false;
        m_textEntry.commit(event.text.text);
        m_overlayChanged = true;
        break;
    case SDL_TEXTEDITING:
        if (m_textEntry.compose(event.edit.text))
            m_overlayChanged = true;
        break;
    default:
        break;
    }
}

void WindowRunner::handleWindowEvent(const SDL_Event& event)
{
    switch (event.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (engine::View* view = director().getView())
            view->setFrameSize(m_window.pixelSize());
        m_needsPresent = true;
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        m_needsPresent = true;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        cancelTouch();
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        // The phone's home button: the game goes to the background.
        cancelTouch();
        if (!m_minimised && m_lifecycle)
            m_lifecycle(Driver::Lifecycle::Background);
        m_minimised = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        if (m_minimised && m_lifecycle)
            m_lifecycle(Driver::Lifecycle::Foreground);
        m_minimised = false;
        m_needsPresent = true;
        break;
    case SDL_WINDOWEVENT_CLOSE:
        m_closed = true;
        break;
    default:
        break;
    }
}

void WindowRunner::switchLayout(bool bySpace)
{
    if (!engine::EditBox::getEditingBox())
        return;
    m_swallowSpace = bySpace;
    m_textEntry.toggleLayout();
    m_overlayChanged = true;
}

void WindowRunner::paste(const std::string& text)
{
    if (!engine::EditBox::getEditingBox())
        return;
    m_textEntry.paste(text);
    m_overlayChanged = true;
}

void WindowRunner::scrollWheel(float dx, float dy, bool flipped)
{
    if (flipped) {
        dx = -dx;
        dy = -dy;
    }
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    const engine::Vec2 design = toDesign(m_window.toPixels(x, y));
    engine::ScrollView* view = engine::ScrollView::at(director().getRunningScene(), design);
    if (!view)
        return;
    // The wheel turned away from the player shows what is above; a view that
    // only scrolls sideways takes the wheel as sideways too.
    engine::Vec2 delta(-dx * kWheelStep, -dy * kWheelStep);
    if (view->getDirection() == engine::ScrollDirection::Horizontal && dx == 0)
        delta = engine::Vec2(dy * kWheelStep, 0);
    view->scrollBy(delta);
}

void WindowRunner::pressBack()
{
    // The keyboard is closed first, as a phone's back key closes its keyboard
    // without the game hearing of it; then the Java activity's own windows
    // take it; only then does it reach the game, once.
    if (engine::EditBox::getEditingBox()) {
        engine::EditBox::keyboardEndEditing(engine::EditBoxEndAction::Unknown);
        return;
    }
    if (m_overlay.backPressed()) {
        m_overlayChanged = true;
        return;
    }
    m_host.pressBack();
}

void WindowRunner::mouseDown(int x, int y)
{
    cancelTouch();
    const engine::Vec2 pixels = m_window.toPixels(x, y);
    const engine::Vec2 design = toDesign(pixels);
    m_overlay.update(time());
    if (m_overlay.touchBegan(design)) {
        m_touchOwner = TouchOwner::Overlay;
        m_overlayChanged = true;
        return;
    }
    m_textEntry.touchBeganAt(design);
    m_touchOwner = TouchOwner::Game;
    director().dispatchTouchOnScreen(engine::TouchPhase::Began, pixels);
}

void WindowRunner::mouseMoved(int x, int y)
{
    if (m_touchOwner == TouchOwner::Game)
        director().dispatchTouchOnScreen(engine::TouchPhase::Moved, m_window.toPixels(x, y));
}

void WindowRunner::mouseUp(int x, int y)
{
    const engine::Vec2 pixels = m_window.toPixels(x, y);
    const TouchOwner owner = m_touchOwner;
    m_touchOwner = TouchOwner::None;
    if (owner == TouchOwner::Overlay) {
        m_overlay.touchEnded(toDesign(pixels));
        m_overlayChanged = true;
    } else if (owner == TouchOwner::Game) {
        director().dispatchTouchOnScreen(engine::TouchPhase::Ended, pixels);
    }
}

void WindowRunner::cancelTouch()
{
    const TouchOwner owner = m_touchOwner;
    m_touchOwner = TouchOwner::None;
    if (owner == TouchOwner::Game) {
        int x = 0;
        int y = 0;
        SDL_GetMouseState(&x, &y);
        director().dispatchTouchOnScreen(engine::TouchPhase::Cancelled, m_window.toPixels(x, y));
    } else if (owner == TouchOwner::Overlay) {
        // Ending it far outside every element presses nothing.
        m_overlay.touchEnded(engine::Vec2(-1e6f, -1e6f));
        m_overlayChanged = true;
    }
}

void WindowRunner::onKeyboard(const engine::EditBox* box, bool opened)
{
    m_overlayChanged = true;
    if (!opened) {
        m_textEntry.editingEnded();
        m_window.stopTextInput();
        return;
    }
    const engine::View* view = director().getView();
    if (!box || !view) {
        m_window.startTextInput(engine::Rect());
        return;
    }
    // The box in window pixels, top-left origin, for the candidate window.
    const engine::Rect world = box->getWorldBoundingBox();
    const engine::Vec2 topLeft = view->designToScreen(engine::Vec2(world.minX(), world.maxY()));
    const engine::Vec2 bottomRight = view->designToScreen(engine::Vec2(world.maxX(), world.minY()));
    m_window.startTextInput(engine::Rect(topLeft, engine::Size(bottomRight.x - topLeft.x, bottomRight.y - topLeft.y)));
}
