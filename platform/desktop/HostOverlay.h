#pragma once

#include "engine/base/Geometry.h"

#include <cstddef>
#include <string>
#include <optional>

namespace engine {
class Canvas;
}
class Host;
struct HostDialog;
struct HostStoreSheet;

// What the Java activity shows over the game on a phone, drawn over the game
// frame in the window: the newest native dialog with its buttons, the banner
// ad, the full-screen ad card, the store's purchase sheet and the ad
// networks' offerwall and video cards, with their buttons. It reads the
// host's state once per frame and answers the touches that land on it; the
// game never sees those.
class HostOverlay {
public:
    static constexpr float kBannerHeight = 112;

    explicit HostOverlay(Host& host)
        : m_host(host)
    {
    }

    // Catches up with the host; `now` is the engine's time in seconds. True
    // when what the overlay shows changed.
    bool update(double now);

    // Something is drawn.
    bool visible() const;
    // Something covers the game and takes every touch and the back key.
    bool modal() const;
    void draw(engine::Canvas& canvas) const;

    // A touch in design space. True when the overlay takes it: its moves and
    // its end then come here too, not to the game. A button acts when the
    // touch begins and ends on it.
    bool touchBegan(engine::Vec2 point);
    void touchEnded(engine::Vec2 point);

    // One press of the back key: a purchase sheet or an offer card is
    // cancelled, a dialog with a cancel button is cancelled, the ad card is
    // closed; true when the overlay took the press.
    bool backPressed();

    enum class Element { None, Backdrop, DialogConfirm, DialogCancel, AdClose, Banner, SheetConfirm, SheetCancel };
    // The top-most thing of the overlay at a design point.
    Element elementAt(engine::Vec2 point) const;

    struct DialogLayout {
        engine::Rect card;
        engine::Rect title;
        engine::Rect message;
        engine::Rect confirm;
        std::optional<engine::Rect> cancel; // only with a cancel text
    };
    static DialogLayout layoutDialog(const HostDialog& dialog);
    // The purchase sheet rises from the bottom; the offer cards stand in the middle.
    struct SheetLayout {
        engine::Rect card;
        engine::Rect confirm;
        engine::Rect cancel;
    };
    static SheetLayout layoutStoreSheet(const HostStoreSheet& sheet);
    static engine::Rect adCardRect();
    static engine::Rect adCloseRect();
    static engine::Rect bannerRect();

private:
    const HostDialog* newestDialog() const;
    void drawDialog(engine::Canvas& canvas, const HostDialog& dialog) const;
    void drawBanner(engine::Canvas& canvas) const;
    void drawAdCard(engine::Canvas& canvas) const;
    void drawPurchaseSheet(engine::Canvas& canvas, const HostStoreSheet& sheet) const;
    void drawOfferCard(engine::Canvas& canvas, const HostStoreSheet& sheet) const;
    void drawSheetButtons(engine::Canvas& canvas, const SheetLayout& layout, const std::string& cancel,
                          const std::string& confirm) const;

    Host& m_host;
    int m_seenInterstitials = 0;
    bool m_adCardShown = false;
    Element m_pressed = Element::None;

    // What was on screen at the last update, to tell whether it changed.
    struct Shown {
        size_t dialogs = 0;
        int newestTag = 0;
        std::string newestMessage;
        bool banner = false;
        bool adCard = false;
        size_t storeSheets = 0;
        Element pressed = Element::None;
        bool operator==(const Shown&) const = default;
    };
    Shown shown() const;
    Shown m_lastShown;
};
