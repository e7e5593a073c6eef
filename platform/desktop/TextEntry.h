#pragma once

#include "engine/base/Geometry.h"
#include "platform/desktop/HangulComposer.h"

#include <string>

namespace engine {
class Canvas;
}

// The desktop keyboard, as the phone's soft keyboard talks to the edit box
// being edited: committed text is added to the box's text, backspace takes its
// last character, Enter ends the edit with the return action, and a touch
// outside the box ends it. While a syllable is being composed it is shown
// after the box's text; it becomes the box's text only once committed, so the
// game hears of whole syllables, as from the phone's keyboard.
//
// Korean comes from the system's input method when there is one, or from the
// built-in two-set composer: in the Hangul layout, Latin letters the system
// delivers as they are become jamo. Whatever is being composed is committed
// before anything else happens to the box (Enter, a touch, a layout switch),
// so no syllable is ever dropped.
class TextEntry {
public:
    enum class Layout { Hangul, Latin };

    // Text the system committed (SDL_TEXTINPUT).
    void commit(const std::string& utf8);
    // What the system's input method is composing now; empty when it composes
    // nothing. True when what is shown changed.
    bool compose(const std::string& utf8);
    // The syllable being composed, by the system or the built-in composer.
    std::string composition() const;

    void backspace();
    void pressReturn();
    // Text from the clipboard, added as typed text is (the box's limit holds).
    void paste(const std::string& utf8);
    // A touch begins at this design point: what is being composed is
    // committed; outside the box being edited, the edit ends.
    void touchBeganAt(engine::Vec2 designPoint);
    // Moves what is being composed into the box; the edit goes on.
    void commitPending();
    // Editing ended, for whatever reason: the composition goes with it.
    void editingEnded();

    // The Hangul key, Right Alt and Shift+Space switch between the layouts.
    void toggleLayout();
    void setLayout(Layout layout);
    Layout layout() const { return m_layout; }

    // Where the composing text sits, in design space; empty when none is shown.
    engine::Rect compositionRect() const;
    // The caret after the text, the layout mark beside the box: design space,
    // empty while no box is being edited.
    engine::Rect caretRect() const;
    engine::Rect layoutMarkRect() const;
    // The whole area this draws while a box is being edited.
    engine::Rect decorationRect() const;

    // The caret blinks while a box is being edited: on for half a second, off
    // for half a second, restarted by every change. True when it turned.
    bool updateCaret(double now);
    bool caretShown() const { return m_caretShown; }
    // Seconds from `now` until the caret turns next; infinity while no box is being edited.
    double secondsUntilCaretTurns(double now) const;

    // The focus frame, the composing text, the caret and the layout mark.
    void draw(engine::Canvas& canvas) const;
    // The caret alone, for a blink.
    void drawCaret(engine::Canvas& canvas) const;

private:
    // Adds text to the box being edited.
    void insert(const std::string& utf8);
    void restartCaret() { m_caretRestart = true; }

    HangulComposer m_composer;
    Layout m_layout = Layout::Hangul;
    std::string m_composition;
    // A syllable this committed on the input method's behalf: the input
    // method's own commit of it that may follow is not added twice.
    std::string m_committedForSystem;
    double m_caretSince = 0;
    bool m_caretRestart = true;
    bool m_caretShown = true;
};
