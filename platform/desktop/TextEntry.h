#pragma once

#include "engine/base/Geometry.h"

#include <string>

namespace engine {
class Canvas;
}

// The desktop keyboard and its input method, as the phone's soft keyboard
// talks to the edit box being edited: committed text is added to the box's
// text, backspace takes its last character, Enter ends the edit with the
// return action, and a touch outside the box ends it. While the input method
// composes a syllable the composing text is shown after the box's text; it
// becomes the box's text only once committed, so the game hears of whole
// syllables, as from the phone's keyboard.
class TextEntry {
public:
    // Text the input method committed (SDL_TEXTINPUT).
    void commit(const std::string& utf8);
    // What the input method is composing now; empty when it composes nothing.
    // True when what is shown changed.
    bool compose(const std::string& utf8);
    const std::string& composition() const { return m_composition; }

    void backspace();
    void pressReturn();
    // A touch begins at this design point: outside the box being edited, it
    // ends the edit first.
    void touchBeganAt(engine::Vec2 designPoint);
    // Editing ended, for whatever reason: the composition goes with it.
    void editingEnded() { m_composition.clear(); }

    // Where the composing text sits, in design space; empty when none is shown.
    engine::Rect compositionRect() const;
    void draw(engine::Canvas& canvas) const;

private:
    std::string m_composition;
};
