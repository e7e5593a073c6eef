/*
 * Offers each reply to the subclass's text reader first, parses what that declines into a tree,
 * and passes the outcome on through handleReply or handleFail.
 */
#include "net/ServerCall.h"

#include "app/KDBase64.h"
#include "net/NetManager.h"
#include "net/ReplyFields.h"

#include <json/value.h>

ServerCall::ServerCall() = default;

ServerCall::~ServerCall() = default;

NetManager* ServerCall::newManager()
{
    m_manager = std::make_unique<NetManager>();
    m_manager->setDelegate(this);
    return m_manager.get();
}

std::string ServerCall::base64(const char* value)
{
    return KDBase64::getInstance()->Base64Encode(value);
}

void ServerCall::onSuccess(const char* body)
{
    // A null body must not become a string_view; it goes to the tree path, where parse refuses it
    // and the call fails with kNoAnswer.
    if (body && readReplyText(body))
        return;
    readThroughTree(body);
}

void ServerCall::readThroughTree(const char* body)
{
    Json::Value reply;
    if (!ReplyFields::parse(body, reply)) {
        handleFail(ReplyFields::kNoAnswer);
        return;
    }
    int result = ReplyFields::resultOf(reply);
    if (result != ReplyFields::kSuccess) {
        handleFail(result);
        return;
    }
    handleReply(reply);
}

void ServerCall::onFail()
{
    handleFail(ReplyFields::kNoAnswer);
}
