#include "multi/KDSocketIO.h"

#include "engine/text/Utf8.h"
#include "multi/KDSocketIODelegate.h"
#include "net/MemberInfo.h"

#include <json/json.h>

namespace {

KDSocketIO* s_instance = nullptr;

std::string& addressA()
{
    static std::string address = KDSocketIO::kDefaultAddressA;
    return address;
}

std::string& addressB()
{
    static std::string address = KDSocketIO::kDefaultAddressB;
    return address;
}

} // namespace

KDSocketIO* KDSocketIO::getInstance()
{
    if (!s_instance)
        s_instance = new KDSocketIO();
    return s_instance;
}

KDSocketIO* KDSocketIO::existingInstance()
{
    return s_instance;
}

void KDSocketIO::releaseInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

void KDSocketIO::forgetDelegate(const KDSocketIODelegate* delegate)
{
    if (s_instance && s_instance->m_delegate == delegate)
        s_instance->m_delegate = nullptr;
}

void KDSocketIO::setServerAddresses(const std::string& a, const std::string& b)
{
    addressA() = a;
    addressB() = b;
}

const std::string& KDSocketIO::getServerAddressA()
{
    return addressA();
}
const std::string& KDSocketIO::getServerAddressB()
{
    return addressB();
}

std::string KDSocketIO::payloadText(const Json::Value& payload)
{
    // The same bytes as JsonCpp's compact writer, which the realtime server
    // was written against; its \u escapes for Hangul are kept as well.
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, payload) + "\n";
}

KDSocketIO::~KDSocketIO()
{
    // The platform client must not call back into a destroyed delegate.
    release();
}

void KDSocketIO::connect()
{
    const std::string* address = nullptr;
    if (MemberInfo::IsHomeServerON == 0)
        address = &addressA();
    else if (MemberInfo::IsHomeServerON == 1)
        address = &addressB();
    if (!address)
        return;

    // A client still held from an earlier connect would otherwise leak and
    // keep reporting to us; the newest connection is the one that counts.
    if (m_client)
        m_client->release();
    m_client = engine::SocketIO::connect(*address, *this);
}

void KDSocketIO::emit(const std::string& eventName, const std::string& payload)
{
    if (sendable())
        m_client->emit(eventName, payload);
}

void KDSocketIO::disconnect()
{
    if (sendable())
        m_client->disconnect();
}

void KDSocketIO::release()
{
    if (m_client)
        m_client->release();
    m_client = nullptr;
    m_isConnect = false;
}

void KDSocketIO::onConnect(engine::SIOClient* client)
{
    if (m_delegate)
        m_delegate->onKDSocketI_Connect(client);
}

void KDSocketIO::onMessage(engine::SIOClient* client, const std::string& data)
{
    if (m_delegate)
        m_delegate->onKDSocketI_Message(client, engine::toValidUtf8(data));
}

void KDSocketIO::onClose(engine::SIOClient* client)
{
    if (m_delegate)
        m_delegate->onKDSocketI_Close(client);
}

void KDSocketIO::onError(engine::SIOClient* client, const std::string& error)
{
    if (m_delegate)
        m_delegate->onKDSocketI_Error(client, error);
}

void KDSocketIO::fireEventToScript(engine::SIOClient* client, const std::string& eventName, const std::string& data)
{
    // A JSON string argument may carry a lone surrogate escape, which decodes
    // to bytes that are not UTF-8: the scenes get valid text, always.
    if (m_delegate)
        m_delegate->onKDSocketI_fireEventToScript(client, eventName, engine::toValidUtf8(data));
}
