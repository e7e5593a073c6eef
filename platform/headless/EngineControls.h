#pragma once

#include "engine/base/Geometry.h"

#include <string>

namespace engine {
class Node;
}

// The engine as the platform pokes it: what a phone's touch screen, back key,
// keyboard and screen give the game, and what the driver reads back. One
// place that knows the director and the event dispatcher.
namespace EngineControls {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// The running scene, or null before the first one runs.
engine::Node* runningScene();

// One raw touch in design space.
void touch(TouchPhase phase, engine::Vec2 point);

// One back-key press through the key dispatch; true when a listener took it.
bool dispatchBackKey();

// The edit box being edited: the platform keyboard replaces its text.
// False when no box is being edited.
bool typeText(const std::string& text);
// Ends editing; `reportReturn` reports the return action first. False when no
// box is being edited.
bool endEditing(bool reportReturn);

// Draws the frame if anything changed and writes it as a PNG.
bool saveScreenshot(const std::string& path, int& width, int& height);

// Whether an action runs on a shown node of the running scene.
bool actionsRunning();

} // namespace EngineControls
