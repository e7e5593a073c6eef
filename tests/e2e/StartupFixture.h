#pragma once

#include "support/DevStack.h"

#include <json/value.h>

#include <gtest/gtest.h>

#include <string>

// The dev stack with settings that differ from every default, and a member
// the server already knows (nickname, progress), so that each value the
// start-up chain brings home can only have come from the server.
class StartupFixture : public ::testing::Test {
protected:
    static constexpr const char* kPackageName = "org.brightleaf.quiz";

    void SetUp() override;

    // The server's reply to one form post, parsed.
    Json::Value post(const std::string& path, const std::string& body);
    // The Base64 form of a request value, as the client sends it.
    static std::string encoded(const std::string& value);

    // Checks the stores against the settings, the member and the catalogue.
    void expectMemberInfo(const Json::Value& member);

    std::unique_ptr<DevStack> stack;
    Json::Value settings;
    std::string memberId;
    std::string nickname = "종단테스트";
    int curStage = 3;
};
