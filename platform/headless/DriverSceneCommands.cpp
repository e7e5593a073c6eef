// The driver's commands that read the screen: tree, find, screenshot.

#include "platform/headless/Driver.h"

#include "engine/scene/Node.h"
#include "platform/headless/DriverArgs.h"
#include "platform/headless/EngineControls.h"
#include "platform/headless/NodeReport.h"

void Driver::addSceneCommands()
{
    m_commands["tree"] = [](const Json::Value&) {
        Json::Value answer(Json::objectValue);
        engine::Node* scene = EngineControls::runningScene();
        // Before the first scene runs, root is null and the command still succeeds.
        answer["root"] = scene ? nodeToJson(*scene, true) : Json::Value();
        return answer;
    };
    m_commands["find"] = [](const Json::Value& request) {
        const Selector selector = Selector::fromJson(requireObject(request, "selector"));
        Json::Value nodes(Json::arrayValue);
        // No match gives an empty list and not an error, unlike tap, which throws. A caller can
        // therefore use find to wait for a node to appear.
        for (const engine::Node* node : findNodes(EngineControls::runningScene(), selector))
            nodes.append(nodeToJson(*node, false));
        Json::Value answer(Json::objectValue);
        answer["nodes"] = nodes;
        return answer;
    };
    m_commands["screenshot"] = [](const Json::Value& request) {
        const std::string path = requireString(request, "path");
        // requireString accepts an empty text, so that case is refused here before anything is
        // drawn.
        if (path.empty())
            throw DriverError{"argument 'path' must not be empty"};
        int width = 0, height = 0;
        // Fills width and height through references and writes the file before returning, so the
        // image is on disk by the time the caller gets the answer.
        if (!EngineControls::saveScreenshot(path, width, height))
            throw DriverError{"cannot write " + path};
        Json::Value answer(Json::objectValue);
        answer["path"] = path;
        answer["width"] = width;
        answer["height"] = height;
        return answer;
    };
}
