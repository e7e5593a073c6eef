#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

#include <string>

namespace engine {

enum class ResolutionPolicy { ShowAll };

// The surface the game is shown on: its frame size in screen pixels and how
// the design space maps onto it. Show-all scales the design area uniformly
// to fit the frame and centres it, leaving bars on the sides (or at the top
// and bottom) where the aspect ratios differ; nothing is cropped.
//
// Screen points have their origin at the top left of the frame, y down, as
// windows report them; design points have theirs at the bottom left, y up.
class View : public Ref {
public:
    static View* create(const std::string& title, Size frameSize);

    const std::string& getTitle() const { return m_title; }

    void setFrameSize(Size frameSize);
    Size getFrameSize() const { return m_frameSize; }

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return m_designSize; }
    ResolutionPolicy getResolutionPolicy() const { return m_policy; }

    // Screen pixels per design unit, the same on both axes.
    float getScale() const { return m_scale; }
    // Where the design area lands on the frame, in screen pixels (top-left origin).
    Rect getViewport() const { return m_viewport; }

    Vec2 screenToDesign(Vec2 screenPoint) const;
    Vec2 designToScreen(Vec2 designPoint) const;

private:
    View(const std::string& title, Size frameSize);
    void updateMapping();

    std::string m_title;
    Size m_frameSize;
    Size m_designSize;
    ResolutionPolicy m_policy = ResolutionPolicy::ShowAll;
    float m_scale = 1;
    Rect m_viewport;
};

} // namespace engine
