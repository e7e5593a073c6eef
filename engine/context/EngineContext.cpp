/*
 * Brings the engine's singletons up in a fixed order and takes them down again. The constructor
 * touches the long-lived ones first, then sets the paths and the HTTP transport. `stop` ends the
 * workers, and the destructor calls it before it releases textures and writes the settings.
 */
#include "engine/context/EngineContext.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/BackgroundWorker.h"
#include "engine/base/FileUtils.h"
#include "engine/base/TaskQueue.h"
#include "engine/image/PictureWorker.h"
#include "engine/image/TextureCache.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpTransport.h"
#include "engine/network/SocketIO.h"
#include "engine/scene/Director.h"
#include "engine/services/UserDefault.h"

namespace engine {

EngineContext::EngineContext(const Setup& setup)
{
    // Function-local statics are destroyed in the reverse order of their
    // making: touched first, the queue and the pool outlive everything that
    // clears or drains them at exit.
    engineThreadQueue();
    AutoreleasePool::current();
    BackgroundWorker::getInstance();
    pictureWorker();
    Director::getInstance().reset();

    FileUtils& files = FileUtils::getInstance();
    files.setAssetRoot(setup.assetRoot);
    files.setWritablePath(setup.writablePath);
    // Needs the writable path set just above, because the settings file lies in it.
    UserDefault::getInstance().setFilePath(files.getWritablePath() + UserDefault::fileName());
    HttpClient::getInstance()->setTransport(setup.httpTransport);
}

EngineContext::~EngineContext()
{
    stop();
    TextureCache::getInstance().removeUnusedTextures();
    AutoreleasePool::current().drain();
    UserDefault::getInstance().flush();
}

void EngineContext::stop()
{
    if (m_stopped)
        return;
    // Makes the destructor's call do nothing when the owner has already stopped the engine.
    m_stopped = true;
    HttpClient::destroyInstance();
    SocketIO::stopNetworkThread();
    BackgroundWorker::getInstance().stop();
    pictureWorker().stop();
    // Only after the workers have stopped, or they could queue more behind it.
    engineThreadQueue().clear();
    Director::getInstance().reset();
}

} // namespace engine
