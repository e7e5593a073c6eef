#pragma once

#include <string>

namespace engine {
class SIOClient;
}

// What the scene in charge of the realtime connection hears from it. The
// client handle is passed through unchanged; every call comes on the engine
// thread.
class KDSocketIODelegate {
public:
    virtual ~KDSocketIODelegate() = default;

    virtual void onKDSocketI_Connect(engine::SIOClient* client) = 0;
    // A plain (unnamed) message.
    virtual void onKDSocketI_Message(engine::SIOClient* client, const std::string& text) = 0;
    virtual void onKDSocketI_Close(engine::SIOClient* client) = 0;
    virtual void onKDSocketI_Error(engine::SIOClient* client, const std::string& text) = 0;
    // A named event with the JSON text of its argument ("connect" has none).
    virtual void onKDSocketI_fireEventToScript(engine::SIOClient* client, const std::string& eventName,
                                               const std::string& data) = 0;
};
