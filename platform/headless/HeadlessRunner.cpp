#include "platform/headless/HeadlessRunner.h"

#include "engine/scene/Director.h"
#include "platform/host/Host.h"

void HeadlessRunner::runFrame()
{
    engine::Director::getInstance().mainLoop(static_cast<float>(kFrameSeconds));
}

double HeadlessRunner::time() const
{
    return engine::Director::getInstance().getTotalTime();
}

bool HeadlessRunner::ended() const
{
    // The Java activity closes the app when asked to exit; here that ends the run.
    return engine::Director::getInstance().isMainLoopEnded() || m_host.sandbox().exitRequested;
}
