#include "platform/desktop/HostOverlay.h"

#include "engine/render/Canvas.h"
#include "platform/desktop/OverlayDrawing.h"
#include "platform/host/Host.h"

#include <algorithm>

namespace {

using engine::Color4B;
using engine::Rect;
using engine::TextHAlignment;
using engine::TextVAlignment;

constexpr float kDesignWidth = 720;
constexpr float kDesignHeight = 1280;

constexpr float kCardWidth = 600;
constexpr float kCardPadding = 36;
constexpr float kButtonHeight = 100;
constexpr float kTitleSize = 34;
constexpr float kMessageSize = 28;
constexpr float kButtonTextSize = 30;

const Color4B kDimmed{0, 0, 0, 140};
const Color4B kCard{255, 255, 255, 255};
const Color4B kTitle{33, 33, 33, 255};
const Color4B kMessage{90, 90, 90, 255};
const Color4B kAccent{0, 121, 107, 255};
const Color4B kPressedFace{225, 235, 233, 255};
const Color4B kDivider{220, 220, 220, 255};

bool hasCancel(const HostDialog& dialog)
{
    return !dialog.cancel.empty();
}

} // namespace

HostOverlay::DialogLayout HostOverlay::layoutDialog(const HostDialog& dialog)
{
    const float inner = kCardWidth - 2 * kCardPadding;
    const float titleHeight = dialog.title.empty() ? 0 : OverlayDrawing::wrappedHeight(dialog.title, inner, kTitleSize);
    // A very long message must not push the buttons off the screen.
    const float messageHeight = std::min(OverlayDrawing::wrappedHeight(dialog.message, inner, kMessageSize), 760.0f);
    const float titleGap = titleHeight > 0 ? 20 : 0;
    const float height = kCardPadding + titleHeight + titleGap + messageHeight + kCardPadding + kButtonHeight;

    DialogLayout layout;
    layout.card = Rect((kDesignWidth - kCardWidth) / 2, (kDesignHeight - height) / 2, kCardWidth, height);
    const float left = layout.card.minX() + kCardPadding;
    float top = layout.card.maxY() - kCardPadding;
    layout.title = Rect(left, top - titleHeight, inner, titleHeight);
    top -= titleHeight + titleGap;
    layout.message = Rect(left, top - messageHeight, inner, messageHeight);
    const float bottom = layout.card.minY();
    if (hasCancel(dialog)) {
        layout.cancel = Rect(layout.card.minX(), bottom, kCardWidth / 2, kButtonHeight);
        layout.confirm = Rect(layout.card.midX(), bottom, kCardWidth / 2, kButtonHeight);
    } else {
        layout.confirm = Rect(layout.card.minX(), bottom, kCardWidth, kButtonHeight);
    }
    return layout;
}

Rect HostOverlay::adCardRect()
{
    return Rect(60, 190, 600, 900);
}

Rect HostOverlay::adCloseRect()
{
    const Rect card = adCardRect();
    return Rect(card.minX(), card.minY(), card.size.width, kButtonHeight);
}

Rect HostOverlay::bannerRect()
{
    return Rect(0, 0, kDesignWidth, kBannerHeight);
}

const HostDialog* HostOverlay::newestDialog() const
{
    const auto& open = m_host.dialogs().open();
    return open.empty() ? nullptr : &open.back();
}

HostOverlay::Shown HostOverlay::shown() const
{
    Shown now;
    now.dialogs = m_host.dialogs().open().size();
    if (const HostDialog* dialog = newestDialog()) {
        now.newestTag = dialog->tag;
        now.newestMessage = dialog->message;
    }
    now.banner = m_host.sandbox().bannerShown;
    now.adCard = m_adCardShown;
    now.purchaseSheet = m_purchaseSheetUntil.has_value();
    now.pressed = m_pressed;
    return now;
}

bool HostOverlay::update(double now)
{
    m_now = now;
    const HostSandbox& sandbox = m_host.sandbox();
    if (sandbox.interstitialsShown != m_seenInterstitials) {
        m_adCardShown = sandbox.interstitialsShown > m_seenInterstitials;
        m_seenInterstitials = sandbox.interstitialsShown;
    }

    // The driver clears the log now and then: what is new lies past the last
    // entry seen while that entry is still in its place, else it is the whole log.
    const auto& log = m_host.log();
    const bool stillThere = m_seenLogEntries > 0 && m_seenLogEntries <= log.size() &&
                            log[m_seenLogEntries - 1].method == m_lastSeenCall &&
                            log[m_seenLogEntries - 1].time == m_lastSeenTime;
    for (size_t i = stillThere ? m_seenLogEntries : 0; i < log.size(); ++i)
        if (log[i].method == "JniShowInApp")
            m_purchaseSheetUntil = now + kPurchaseSheetSeconds;
    m_seenLogEntries = log.size();
    if (!log.empty()) {
        m_lastSeenCall = log.back().method;
        m_lastSeenTime = log.back().time;
    }
    if (m_purchaseSheetUntil && now >= *m_purchaseSheetUntil)
        m_purchaseSheetUntil.reset();

    // A dialog answered by the driver leaves no half-pressed button behind.
    if ((m_pressed == Element::DialogConfirm || m_pressed == Element::DialogCancel) && !newestDialog())
        m_pressed = Element::None;

    const Shown current = shown();
    const bool changed = !(current == m_lastShown);
    m_lastShown = current;
    return changed;
}

bool HostOverlay::visible() const
{
    return modal() || m_host.sandbox().bannerShown;
}

bool HostOverlay::modal() const
{
    return newestDialog() || m_adCardShown || m_purchaseSheetUntil.has_value();
}

HostOverlay::Element HostOverlay::elementAt(engine::Vec2 point) const
{
    // Top-most first: the store's sheet, the ad, the dialogs, the banner.
    if (m_purchaseSheetUntil)
        return Element::PurchaseSheet;
    if (m_adCardShown)
        return adCloseRect().containsPoint(point) ? Element::AdClose : Element::Backdrop;
    if (const HostDialog* dialog = newestDialog()) {
        const DialogLayout layout = layoutDialog(*dialog);
        if (layout.confirm.containsPoint(point))
            return Element::DialogConfirm;
        if (layout.cancel && layout.cancel->containsPoint(point))
            return Element::DialogCancel;
        return Element::Backdrop;
    }
    if (m_host.sandbox().bannerShown && bannerRect().containsPoint(point))
        return Element::Banner;
    return Element::None;
}

bool HostOverlay::touchBegan(engine::Vec2 point)
{
    m_pressed = elementAt(point);
    return m_pressed != Element::None;
}

void HostOverlay::touchEnded(engine::Vec2 point)
{
    const Element pressed = m_pressed;
    m_pressed = Element::None;
    if (pressed != elementAt(point))
        return;
    switch (pressed) {
    case Element::DialogConfirm:
        m_host.answerDialog(DialogButton::Confirm);
        break;
    case Element::DialogCancel:
        m_host.answerDialog(DialogButton::Cancel);
        break;
    case Element::AdClose:
        m_adCardShown = false;
        break;
    default:
        // The banner and the backdrops only keep the touch from the game.
        break;
    }
}

bool HostOverlay::backPressed()
{
    if (m_purchaseSheetUntil)
        return true;
    if (m_adCardShown) {
        m_adCardShown = false;
        return true;
    }
    if (const HostDialog* dialog = newestDialog()) {
        // A phone's dialog with a cancel button is cancelled by the back key;
        // one without it stays until it is answered.
        if (hasCancel(*dialog))
            m_host.answerDialog(DialogButton::Cancel);
        return true;
    }
    return false;
}

void HostOverlay::draw(engine::Canvas& canvas) const
{
    if (m_host.sandbox().bannerShown)
        drawBanner(canvas);
    if (const HostDialog* dialog = newestDialog())
        drawDialog(canvas, *dialog);
    if (m_adCardShown)
        drawAdCard(canvas);
    if (m_purchaseSheetUntil)
        drawPurchaseSheet(canvas);
}

void HostOverlay::drawDialog(engine::Canvas& canvas, const HostDialog& dialog) const
{
    const DialogLayout layout = layoutDialog(dialog);
    OverlayDrawing::fill(canvas, Rect(0, 0, kDesignWidth, kDesignHeight), kDimmed);
    OverlayDrawing::fill(canvas, layout.card, kCard);
    if (!dialog.title.empty())
        OverlayDrawing::text(canvas, dialog.title, layout.title, kTitleSize, kTitle, TextHAlignment::Left,
                             TextVAlignment::Top);
    OverlayDrawing::text(canvas, dialog.message, layout.message, kMessageSize, kMessage, TextHAlignment::Left,
                         TextVAlignment::Top);

    auto button = [&](const Rect& rect, const std::string& caption, Element element) {
        if (m_pressed == element)
            OverlayDrawing::fill(canvas, rect, kPressedFace);
        OverlayDrawing::text(canvas, caption, rect, kButtonTextSize, kAccent);
    };
    OverlayDrawing::fill(canvas, Rect(layout.card.minX(), layout.card.minY() + kButtonHeight, kCardWidth, 2), kDivider);
    button(layout.confirm, dialog.confirm, Element::DialogConfirm);
    if (layout.cancel) {
        OverlayDrawing::fill(canvas, Rect(layout.card.midX() - 1, layout.card.minY(), 2, kButtonHeight), kDivider);
        button(*layout.cancel, dialog.cancel, Element::DialogCancel);
    }
}

void HostOverlay::drawBanner(engine::Canvas& canvas) const
{
    const Rect banner = bannerRect();
    OverlayDrawing::fill(canvas, banner, Color4B(38, 50, 56, 255));
    OverlayDrawing::fill(canvas, Rect(16, 36, 56, 40), Color4B(255, 193, 7, 255));
    OverlayDrawing::text(canvas, "AD", Rect(16, 36, 56, 40), 24, Color4B(38, 50, 56, 255));
    OverlayDrawing::text(canvas, "테스트 광고 배너", Rect(88, 0, banner.size.width - 104, banner.size.height), 30,
                         Color4B(236, 239, 241, 255), TextHAlignment::Left);
}

void HostOverlay::drawAdCard(engine::Canvas& canvas) const
{
    OverlayDrawing::fill(canvas, Rect(0, 0, kDesignWidth, kDesignHeight), Color4B(0, 0, 0, 220));
    const Rect card = adCardRect();
    OverlayDrawing::fill(canvas, card, Color4B(250, 250, 250, 255));
    const Rect picture(card.minX() + 40, card.minY() + kButtonHeight + 40, card.size.width - 80, card.size.height - 320);
    OverlayDrawing::fill(canvas, picture, Color4B(255, 224, 130, 255));
    OverlayDrawing::text(canvas, "전면 광고", picture, 56, Color4B(93, 64, 55, 255));
    OverlayDrawing::text(canvas, "테스트 광고", Rect(card.minX(), card.maxY() - 140, card.size.width, 100), 34, kTitle);
    const Rect close = adCloseRect();
    OverlayDrawing::fill(canvas, close, m_pressed == Element::AdClose ? kPressedFace : Color4B(238, 238, 238, 255));
    OverlayDrawing::text(canvas, "닫기", close, kButtonTextSize, kAccent);
}

void HostOverlay::drawPurchaseSheet(engine::Canvas& canvas) const
{
    OverlayDrawing::fill(canvas, Rect(0, 0, kDesignWidth, kDesignHeight), kDimmed);
    const Rect sheet(0, 0, kDesignWidth, 360);
    OverlayDrawing::fill(canvas, sheet, kCard);
    OverlayDrawing::text(canvas, "스토어 결제", Rect(40, 250, 640, 70), kTitleSize, kTitle, TextHAlignment::Left);
    OverlayDrawing::text(canvas, "결제를 처리하고 있습니다...", Rect(40, 170, 640, 60), kMessageSize, kMessage,
                         TextHAlignment::Left);
    // An indeterminate bar would need frames of its own; a full track reads as busy enough.
    OverlayDrawing::fill(canvas, Rect(40, 100, 640, 8), Color4B(178, 223, 219, 255));
    OverlayDrawing::fill(canvas, Rect(40, 100, 320, 8), kAccent);
}
