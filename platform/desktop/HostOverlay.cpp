/*
 * Paints the host's dialogs, ads and store sheets over the game frame and turns touches and back
 * presses into answers to the host. Drawing and hit testing call the same static layout functions,
 * so a button reacts where it is painted. Dialogs, sheets and the banner are read from the host on
 * each call; only the ad card, the pressed element and the last snapshot are kept here. Once per
 * frame update() catches up with the host, while touchBegan() and touchEnded() work as a pair
 * through m_pressed. The stacking order is spelled out in draw(), elementAt() and backPressed(),
 * which must agree.
 */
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

// Centring and full-screen dimming are computed from these two, but adCardRect() and the purchase
// sheet use literal numbers that assume 720 by 1280, so a new design size means changing those as
// well.
constexpr float kDesignWidth = 720;
constexpr float kDesignHeight = 1280;

constexpr float kCardWidth = 600;
constexpr float kCardPadding = 36;
// Shared by the dialog's button row, both kinds of sheet and the ad card's close strip; the
// pictures and notes above the buttons are placed relative to it.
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

// An empty caption is how a dialog says it has no cancel button. The layout and the back key both
// ask here, so they cannot disagree.
bool hasCancel(const HostDialog& dialog)
{
    return !dialog.cancel.empty();
}

} // namespace

// Heights are measured first, then the card is centred and filled from the top down. With no title
// and a message 40 high, the card is 36 + 40 + 36 + 100 = 212 high and starts at y = 534; the
// message spans 670 to 710 and the buttons 534 to 634.
HostOverlay::DialogLayout HostOverlay::layoutDialog(const HostDialog& dialog)
{
    const float inner = kCardWidth - 2 * kCardPadding;
    const float titleHeight = dialog.title.empty() ? 0 : OverlayDrawing::wrappedHeight(dialog.title, inner, kTitleSize);
    // A very long message must not push the buttons off the screen.
    const float messageHeight = std::min(OverlayDrawing::wrappedHeight(dialog.message, inner, kMessageSize), 760.0f);
    // Without a title the gap goes too, so the message starts directly below the card's padding.
    const float titleGap = titleHeight > 0 ? 20 : 0;
    const float height = kCardPadding + titleHeight + titleGap + messageHeight + kCardPadding + kButtonHeight;

    DialogLayout layout;
    layout.card = Rect((kDesignWidth - kCardWidth) / 2, (kDesignHeight - height) / 2, kCardWidth, height);
    const float left = layout.card.minX() + kCardPadding;
    // y grows upwards, so `top` starts under the upper padding and moves down by subtraction; each
    // rectangle's origin is its lower edge.
    float top = layout.card.maxY() - kCardPadding;
    layout.title = Rect(left, top - titleHeight, inner, titleHeight);
    top -= titleHeight + titleGap;
    layout.message = Rect(left, top - messageHeight, inner, messageHeight);
    const float bottom = layout.card.minY();
    // Cancel gets the left half and confirm the right. Without a cancel text the optional stays
    // empty and confirm spans the whole card.
    if (hasCancel(dialog)) {
        layout.cancel = Rect(layout.card.minX(), bottom, kCardWidth / 2, kButtonHeight);
        layout.confirm = Rect(layout.card.midX(), bottom, kCardWidth / 2, kButtonHeight);
    } else {
        layout.confirm = Rect(layout.card.minX(), bottom, kCardWidth, kButtonHeight);
    }
    return layout;
}

// A purchase sheet is 720 wide, giving two buttons of 360; any other kind borrows the ad card's
// rectangle, giving two of 300. Unlike in a dialog, both buttons are present whatever the sheet
// holds.
HostOverlay::SheetLayout HostOverlay::layoutStoreSheet(const HostStoreSheet& sheet)
{
    SheetLayout layout;
    layout.card = sheet.kind == HostStoreSheet::Kind::Purchase ? Rect(0, 0, kDesignWidth, 440) : adCardRect();
    const float half = layout.card.size.width / 2;
    layout.cancel = Rect(layout.card.minX(), layout.card.minY(), half, kButtonHeight);
    layout.confirm = Rect(layout.card.minX() + half, layout.card.minY(), half, kButtonHeight);
    return layout;
}

// Centred in the design space: 60 + 600 + 60 = 720 across and 190 + 900 + 190 = 1280 up. The offer
// cards use it too, so moving it moves them.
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

// The last entry counts as the newest, and null means no dialog is open. Answering a dialog may
// change the list, so fetch the pointer again afterwards.
const HostDialog* HostOverlay::newestDialog() const
{
    const auto& open = m_host.dialogs().open();
    return open.empty() ? nullptr : &open.back();
}

// The dialog count alone would miss one dialog replacing another between two updates, so the
// newest one's tag and message are compared as well. The pressed element is included because it
// changes a button's face.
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
    now.storeSheets = m_host.storeSheets().open().size();
    now.pressed = m_pressed;
    return now;
}

// Nothing here is timed, so the argument goes unused. The stale-press checks come before the
// snapshot, so that a dropped press is already part of the reported change.
bool HostOverlay::update(double)
{
    const HostSandbox& sandbox = m_host.sandbox();
    if (sandbox.interstitialsShown != m_seenInterstitials) {
        // Only a rise in the counter opens the card: going from 2 to 3 shows it, and closing it
        // later lasts because the seen count is then 3 too. Several ads in one frame give one
        // card, and a counter that falls, as after a reset, hides it.
        m_adCardShown = sandbox.interstitialsShown > m_seenInterstitials;
        m_seenInterstitials = sandbox.interstitialsShown;
    }

    // A dialog answered by the driver leaves no half-pressed button behind.
    if ((m_pressed == Element::DialogConfirm || m_pressed == Element::DialogCancel) && !newestDialog())
        m_pressed = Element::None;
    if ((m_pressed == Element::SheetConfirm || m_pressed == Element::SheetCancel) && m_host.storeSheets().empty())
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

// The banner is left out on purpose: it takes touches only on its own strip, and the game above it
// stays playable.
bool HostOverlay::modal() const
{
    return newestDialog() || m_adCardShown || !m_host.storeSheets().empty();
}

// Each covering surface returns from its own branch, so a point that misses its buttons yields
// Backdrop and never reaches what lies below. Only the banner lets other points through, as None.
HostOverlay::Element HostOverlay::elementAt(engine::Vec2 point) const
{
    // Top-most first: the store's sheet or an offer card, the ad, the dialogs, the banner.
    if (const HostStoreSheet* sheet = m_host.storeSheets().newest()) {
        const SheetLayout layout = layoutStoreSheet(*sheet);
        if (layout.confirm.containsPoint(point))
            return Element::SheetConfirm;
        if (layout.cancel.containsPoint(point))
            return Element::SheetCancel;
        return Element::Backdrop;
    }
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

// Banner and Backdrop count as taken although releasing on them does nothing; only None leaves the
// touch to the game.
bool HostOverlay::touchBegan(engine::Vec2 point)
{
    m_pressed = elementAt(point);
    return m_pressed != Element::None;
}

// The release is tested against what is on screen now. If a sheet opened over a pressed dialog
// button in the meantime, the point gives a sheet element or Backdrop, and the dialog stays
// unanswered.
void HostOverlay::touchEnded(engine::Vec2 point)
{
    const Element pressed = m_pressed;
    // Cleared before the comparison, so a release elsewhere also ends the highlight.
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
        // The card belongs to the overlay, so the host is not told. m_seenInterstitials stays as
        // it is, which keeps update() from reopening the card.
        m_adCardShown = false;
        break;
    case Element::SheetConfirm:
        m_host.answerStoreSheet(DialogButton::Confirm);
        break;
    case Element::SheetCancel:
        m_host.answerStoreSheet(DialogButton::Cancel);
        break;
    default:
        // The banner and the backdrops only keep the touch from the game.
        break;
    }
}

// Handles one surface per press, in elementAt()'s order: with a sheet above a dialog, the first
// press cancels the sheet and the next reaches the dialog. The banner never takes the key.
bool HostOverlay::backPressed()
{
    if (!m_host.storeSheets().empty()) {
        m_host.answerStoreSheet(DialogButton::Cancel);
        return true;
    }
    if (m_adCardShown) {
        m_adCardShown = false;
        return true;
    }
    if (const HostDialog* dialog = newestDialog()) {
        // A phone's dialog with a cancel button is cancelled by the back key;
        // one without it stays until it is answered.
        if (hasCancel(*dialog))
            m_host.answerDialog(DialogButton::Cancel);
        // Taken even when the dialog has no cancel button; otherwise the key would act on the game
        // behind it.
        return true;
    }
    return false;
}

// Painted from back to front, the reverse of elementAt(), so that the surface on top is also the
// one that gets the touch.
void HostOverlay::draw(engine::Canvas& canvas) const
{
    if (m_host.sandbox().bannerShown)
        drawBanner(canvas);
    if (const HostDialog* dialog = newestDialog())
        drawDialog(canvas, *dialog);
    if (m_adCardShown)
        drawAdCard(canvas);
    if (const HostStoreSheet* sheet = m_host.storeSheets().newest()) {
        if (sheet->kind == HostStoreSheet::Kind::Purchase)
            drawPurchaseSheet(canvas, *sheet);
        else
            drawOfferCard(canvas, *sheet);
    }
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

    // The pressed face is filled before the caption, which it would otherwise cover. At rest
    // nothing is filled and the white card shows through.
    auto button = [&](const Rect& rect, const std::string& caption, Element element) {
        if (m_pressed == element)
            OverlayDrawing::fill(canvas, rect, kPressedFace);
        OverlayDrawing::text(canvas, caption, rect, kButtonTextSize, kAccent);
    };
    OverlayDrawing::fill(canvas, Rect(layout.card.minX(), layout.card.minY() + kButtonHeight, kCardWidth, 2), kDivider);
    button(layout.confirm, dialog.confirm, Element::DialogConfirm);
    if (layout.cancel) {
        // Two units wide and centred on the seam between the buttons: with the card's middle at x
        // = 360 it runs from 359 to 361.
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
    // The text starts 16 past the tag (16 + 56 + 16 = 88), and taking 104 off the width leaves the
    // same 16 free at the right edge.
    OverlayDrawing::text(canvas, "테스트 광고 배너", Rect(88, 0, banner.size.width - 104, banner.size.height), 30,
                         Color4B(236, 239, 241, 255), TextHAlignment::Left);
}

void HostOverlay::drawAdCard(engine::Canvas& canvas) const
{
    OverlayDrawing::fill(canvas, Rect(0, 0, kDesignWidth, kDesignHeight), Color4B(0, 0, 0, 220));
    const Rect card = adCardRect();
    OverlayDrawing::fill(canvas, card, Color4B(250, 250, 250, 255));
    // Fits between the close strip and the heading: it spans y = 330 to 910, 40 above the strip's
    // top at 290 and 40 below the heading's box at 950.
    const Rect picture(card.minX() + 40, card.minY() + kButtonHeight + 40, card.size.width - 80,
                       card.size.height - 320);
    OverlayDrawing::fill(canvas, picture, Color4B(255, 224, 130, 255));
    OverlayDrawing::text(canvas, "전면 광고", picture, 56, Color4B(93, 64, 55, 255));
    OverlayDrawing::text(canvas, "테스트 광고", Rect(card.minX(), card.maxY() - 140, card.size.width, 100), 34, kTitle);
    const Rect close = adCloseRect();
    OverlayDrawing::fill(canvas, close, m_pressed == Element::AdClose ? kPressedFace : Color4B(238, 238, 238, 255));
    OverlayDrawing::text(canvas, "닫기", close, kButtonTextSize, kAccent);
}

// The captions come in the order cancel, confirm. Both are plain strings, so swapping them would
// compile and mislabel the buttons while their answers stayed put.
void HostOverlay::drawSheetButtons(engine::Canvas& canvas, const SheetLayout& layout, const std::string& cancel,
                                   const std::string& confirm) const
{
    OverlayDrawing::fill(canvas, layout.cancel,
                         m_pressed == Element::SheetCancel ? kPressedFace : Color4B(238, 238, 238, 255));
    OverlayDrawing::text(canvas, cancel, layout.cancel, kButtonTextSize, kAccent);
    OverlayDrawing::fill(canvas, layout.confirm,
                         m_pressed == Element::SheetConfirm ? Color4B(0, 96, 86, 255) : kAccent);
    OverlayDrawing::text(canvas, confirm, layout.confirm, kButtonTextSize, Color4B(255, 255, 255, 255));
}

// Most rows hang from the card's upper edge, but the note above the buttons is measured from y =
// 0, which works because this card sits at the bottom of the screen.
void HostOverlay::drawPurchaseSheet(engine::Canvas& canvas, const HostStoreSheet& sheet) const
{
    OverlayDrawing::fill(canvas, Rect(0, 0, kDesignWidth, kDesignHeight), kDimmed);
    const SheetLayout layout = layoutStoreSheet(sheet);
    const Rect& card = layout.card;
    OverlayDrawing::fill(canvas, card, kCard);
    OverlayDrawing::fill(canvas, Rect(card.midX() - 40, card.maxY() - 24, 80, 8), kDivider);
    OverlayDrawing::text(canvas, "스토어 결제", Rect(40, card.maxY() - 100, 640, 60), kTitleSize, kTitle,
                         TextHAlignment::Left);
    OverlayDrawing::fill(canvas, Rect(40, card.maxY() - 220, 100, 100), Color4B(255, 193, 7, 255));
    // Shown counting from one: a pack of 0 reads as 1, here and in the name beside it.
    OverlayDrawing::text(canvas, std::to_string(sheet.pack + 1), Rect(40, card.maxY() - 220, 100, 100), 48,
                         Color4B(93, 64, 55, 255));
    OverlayDrawing::text(canvas, "코인 팩 " + std::to_string(sheet.pack + 1), Rect(170, card.maxY() - 170, 500, 50),
                         kTitleSize, kTitle, TextHAlignment::Left);
    OverlayDrawing::text(canvas, sheet.product, Rect(170, card.maxY() - 220, 500, 44), kMessageSize, kMessage,
                         TextHAlignment::Left);
    OverlayDrawing::text(canvas, "테스트 결제: 실제로 청구되지 않습니다.", Rect(40, kButtonHeight + 30, 640, 50), 24,
                         kMessage, TextHAlignment::Left);
    drawSheetButtons(canvas, layout, "취소", "구매");
}

// Serves every kind except Purchase; whatever is not Video gets the offerwall's colours and texts.
void HostOverlay::drawOfferCard(engine::Canvas& canvas, const HostStoreSheet& sheet) const
{
    const bool video = sheet.kind == HostStoreSheet::Kind::Video;
    OverlayDrawing::fill(canvas, Rect(0, 0, kDesignWidth, kDesignHeight), Color4B(0, 0, 0, 220));
    const SheetLayout layout = layoutStoreSheet(sheet);
    const Rect& card = layout.card;
    OverlayDrawing::fill(canvas, card, Color4B(250, 250, 250, 255));
    // Starts 40 higher than the ad card's picture to make room for the reward line: that line
    // spans y = 320 to 410 and the picture 430 to 950.
    const Rect picture(card.minX() + 40, card.minY() + kButtonHeight + 140, card.size.width - 80,
                       card.size.height - 380);
    OverlayDrawing::fill(canvas, picture, video ? Color4B(38, 50, 56, 255) : Color4B(178, 223, 219, 255));
    OverlayDrawing::text(canvas, video ? "동영상 광고" : "오퍼월", picture, 56,
                         video ? Color4B(236, 239, 241, 255) : Color4B(0, 77, 64, 255));
    OverlayDrawing::text(canvas, video ? "테스트 동영상" : "테스트 오퍼월",
                         Rect(card.minX(), card.maxY() - 120, card.size.width, 90), kTitleSize, kTitle);
    const std::string reward = (video ? "끝까지 보면 " : "참여하면 ") + std::to_string(sheet.coins) + "코인";
    OverlayDrawing::text(canvas, reward,
                         Rect(card.minX() + 40, card.minY() + kButtonHeight + 30, card.size.width - 80, 90),
                         kMessageSize, kMessage);
    drawSheetButtons(canvas, layout, video ? "건너뛰기" : "닫기", video ? "시청 완료" : "참여 완료");
}
