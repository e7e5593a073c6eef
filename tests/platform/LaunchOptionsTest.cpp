/*
 * Checks how a command line and an environment become a LaunchOptions or an error text. Each test
 * goes through parse(), which adds the program name and answers variable lookups from a map, so
 * the real environment never plays a part. The tests cover which source wins, when a demo gets a
 * throwaway data directory, and which inputs are refused.
 */
#include "platform/LaunchOptions.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Env = std::map<std::string, std::string>;

std::variant<LaunchOptions, std::string> parse(std::vector<const char*> args, const Env& env = {})
{
    // Takes the place of argv[0], so the arguments of a test start at index 1.
    args.insert(args.begin(), "brightleaf");
    return parseLaunchOptions(static_cast<int>(args.size()), args.data(), [&env](const char* name) -> const char* {
        const auto found = env.find(name);
        // Like getenv, an unset variable gives a null pointer, not an empty string.
        return found == env.end() ? nullptr : found->second.c_str();
    });
}

TEST(LaunchOptionsTest, OptionsWinOverTheEnvironmentWhichWinsOverDefaults)
{
    const Env env{{"BRIGHTLEAF_SERVER", "http://127.0.0.1:9000/"},
                  {"BRIGHTLEAF_MEMBER_ID", "from-env"},
                  {"BRIGHTLEAF_DATA_DIR", "/tmp/env-data"},
                  {"HOME", "/home/player"}};
    const auto fromEnv = std::get<LaunchOptions>(parse({"--headless", "--driver", "stdio"}, env));
    EXPECT_EQ(fromEnv.server, "http://127.0.0.1:9000/");
    EXPECT_EQ(fromEnv.memberId, "from-env");
    // The closing slash is added by the parser, for the environment's value and the option's
    // alike.
    EXPECT_EQ(fromEnv.dataDir, "/tmp/env-data/");
    EXPECT_EQ(fromEnv.realtimeA, "http://127.0.0.1:3000");
    EXPECT_TRUE(fromEnv.autoStart);
    EXPECT_TRUE(fromEnv.androidInit);

    const auto given = std::get<LaunchOptions>(
        parse({"--headless", "--driver", "tcp:0", "--member-id", "m1", "--data-dir", "/tmp/d", "--no-auto-start",
               "--android-init", "false", "--version-code", "7", "--realtime-b", "http://127.0.0.1:4001"},
              env));
    EXPECT_EQ(given.driver, LaunchOptions::DriverKind::Tcp);
    EXPECT_EQ(given.driverPort, 0);
    EXPECT_EQ(given.memberId, "m1");
    EXPECT_EQ(given.dataDir, "/tmp/d/");
    EXPECT_FALSE(given.autoStart);
    EXPECT_FALSE(given.androidInit);
    EXPECT_EQ(given.versionCode, "7");
    EXPECT_EQ(given.realtimeB, "http://127.0.0.1:4001");
}

TEST(LaunchOptionsTest, TheDemoPlaysOutsideThePlayersDataDirUnlessOneIsGiven)
{
    // Only a data directory named by option or environment stops a demo from using a throwaway
    // one; HOME and a member id do not. Without a demo the flag stays false.
    const struct {
        std::vector<const char*> args;
        std::map<std::string, std::string> env;
        bool throwaway;
    } cases[] = {
        {{"--headless", "--demo", "out"}, {{"HOME", "/home/p"}}, true},
        {{"--headless", "--demo", "out", "--member-id", "m1"}, {{"HOME", "/home/p"}}, true},
        {{"--headless", "--demo", "out", "--data-dir", "/tmp/d"}, {}, false},
        {{"--headless", "--demo", "out"}, {{"BRIGHTLEAF_DATA_DIR", "/tmp/e"}}, false},
        {{"--headless", "--driver", "stdio"}, {{"HOME", "/home/p"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.size());
        EXPECT_EQ(std::get<LaunchOptions>(parse(c.args, c.env)).throwawayDataDir, c.throwaway);
    }
}

TEST(LaunchOptionsTest, BadOptionsGiveOneLineErrors)
{
    // Each row breaks one rule: 70000 is above the highest port, 65535, "12x" has a tail after its
    // number, and some options lack their value. The last row names neither a driver nor a demo.
    const std::vector<std::vector<const char*>> cases = {
        {"--frobnicate"},
        {"--headless", "--driver"},
        {"--headless", "--driver", "pipe"},
        {"--headless", "--driver", "tcp:70000"},
        {"--headless", "--driver", "tcp:12x"},
        {"--headless", "--driver", "stdio", "--server"},
        {"--headless", "--driver", "stdio", "--server", "http://127.0.0.1:8080"},
        {"--headless", "--driver", "stdio", "--android-init", "maybe"},
        {"--headless", "--driver", "stdio", "--version-code", "abc"},
        {"--headless"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        const auto result = parse(args);
        ASSERT_TRUE(std::holds_alternative<std::string>(result));
        const std::string& error = std::get<std::string>(result);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

} // namespace
