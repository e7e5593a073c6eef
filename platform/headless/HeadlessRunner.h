#pragma once

#include "platform/headless/FrameRunner.h"

class Host;

// Runs the engine on virtual time with no window: each frame is exactly
// 1/60 s, whatever the wall clock says, so runs are repeatable.
class HeadlessRunner : public FrameRunner {
public:
    explicit HeadlessRunner(const Host& host)
        : m_host(host)
    {
    }

    void runFrame() override;
    double time() const override;
    bool ended() const override;

private:
    const Host& m_host;
};
