#pragma once

#include "engine/scene/Node.h"

namespace engine {

class Sprite;

enum class ProgressTimerType { Bar };

// Shows part of a sprite as a progress bar. With the default midpoint (0, 0)
// and change rate (1, 0) the bar fills from the left: at p percent the left
// p percent of the picture are drawn. Anchored at its centre by default.
class ProgressTimer : public Node {
public:
    static ProgressTimer* create(Sprite* sprite);
    ~ProgressTimer() override;

    const char* typeName() const override { return "ProgressTimer"; }
    std::string getImagePath() const override;

    void setType(ProgressTimerType type) { m_type = type; }
    ProgressTimerType getType() const { return m_type; }

    // Clamped to 0..100.
    void setPercentage(float percentage);
    float getPercentage() const { return m_percentage; }

    // Where the bar starts, as a fraction of the size (0, y: from the left).
    void setMidpoint(Vec2 midpoint);
    Vec2 getMidpoint() const { return m_midpoint; }
    // Which axes the bar grows along: (1, 0) horizontal only.
    void setBarChangeRate(Vec2 rate);
    Vec2 getBarChangeRate() const { return m_barChangeRate; }

    Sprite* getSprite() const { return m_sprite; }
    void setSprite(Sprite* sprite);

    // The part of the content rectangle drawn at the current percentage, in
    // the node's own space.
    Rect getVisibleRect() const;

    void draw(Canvas& canvas, const AffineTransform& nodeToWorld) const override;

protected:
    ProgressTimer() = default;

private:
    Sprite* m_sprite = nullptr; // retained; drawn by the timer, not a child
    ProgressTimerType m_type = ProgressTimerType::Bar;
    float m_percentage = 0;
    Vec2 m_midpoint{0, 0};
    Vec2 m_barChangeRate{1, 0};
};

} // namespace engine
