/*
 * Declares the actions that change a node's position, scale, rotation or opacity over a duration,
 * plus a plain wait. The By classes hold a change relative to the start, the To classes an end
 * value. MoveTo reuses MoveBy's update by deriving a delta, while ScaleBy reuses ScaleTo's update
 * by deriving an end. Constructors are not public, so objects come from the create functions,
 * which return them autoreleased: whoever keeps one for later has to retain it.
 */
#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/actions/Action.h"

#include <cstdint>

namespace engine {

// Moves the node by `delta` from where it is when the action starts.
class MoveBy : public IntervalAction {
public:
    static MoveBy* create(float duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float progress) override;
    bool changesOnlyLook() const override { return true; }

protected:
    MoveBy(float duration, Vec2 delta)
        : IntervalAction(duration)
        , m_delta(delta)
    {
    }

    Vec2 m_delta;
    // Filled by startWithTarget; update adds the delta times the progress to it.
    Vec2 m_start;
};

// Moves the node to a fixed position from wherever it is at the start. The inherited m_delta stays
// zero until startWithTarget computes it.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, Vec2 position);
    void startWithTarget(Node* target) override;

private:
    MoveTo(float duration, Vec2 position)
        : MoveBy(duration, Vec2())
        , m_end(position)
    {
    }

    Vec2 m_end;
};

// Scales the node from the factors it has at the start to the given ones. The axes are worked out
// separately, so x can grow while y shrinks.
class ScaleTo : public IntervalAction {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float progress) override;
    bool changesOnlyLook() const override { return true; }

protected:
    ScaleTo(float duration, float scaleX, float scaleY)
        : IntervalAction(duration)
        , m_endX(scaleX)
        , m_endY(scaleY)
    {
    }

    // Fixed by the constructor for a plain ScaleTo, but overwritten by ScaleBy at each start.
    float m_endX, m_endY;
    float m_startX = 1, m_startY = 1;
};

// Multiplies the node's scale by the factors over the duration.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;

private:
    // The end factors of 1 given to ScaleTo hold just until startWithTarget replaces them.
    ScaleBy(float duration, float byX, float byY)
        : ScaleTo(duration, 1, 1)
        , m_byX(byX)
        , m_byY(byY)
    {
    }

    float m_byX, m_byY;
};

// Turns the node by `degrees`, clockwise, from where it is.
class RotateBy : public IntervalAction {
public:
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float progress) override;
    bool changesOnlyLook() const override { return true; }

private:
    RotateBy(float duration, float degrees)
        : IntervalAction(duration)
        , m_degrees(degrees)
    {
    }

    float m_degrees;
    float m_start = 0;
};

// Fades the opacity in a straight line from its value at the start to m_end, where 0 is
// transparent and 255 opaque.
class FadeTo : public IntervalAction {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float progress) override;
    bool changesOnlyLook() const override { return true; }

protected:
    FadeTo(float duration, uint8_t opacity)
        : IntervalAction(duration)
        , m_end(opacity)
    {
    }

    uint8_t m_end;
    uint8_t m_start = 255;
};

// To opacity 255.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);

private:
    explicit FadeIn(float duration)
        : FadeTo(duration, 255)
    {
    }
};

// To opacity 0.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);

private:
    explicit FadeOut(float duration)
        : FadeTo(duration, 0)
    {
    }
};

// Does nothing for its duration; the pause in a sequence.
class DelayTime : public IntervalAction {
public:
    static DelayTime* create(float duration);
    void update(float) override {}
    bool changesOnlyLook() const override { return true; }

private:
    explicit DelayTime(float duration)
        : IntervalAction(duration)
    {
    }
};

} // namespace engine
