#include "platform/headless/Demo.h"

#include "platform/headless/Driver.h"

#include <json/json.h>

#include <cstdio>
#include <filesystem>

namespace {

struct DemoStep {
    const char* screenshot;  // file name in the demo directory
    const char* waitFor;     // condition (JSON) that shows the screen is up
    const char* thenRequest; // run once the screen is up, before the shot (lets it settle), or null
};

// The road a new player takes, as far as the game goes: the loading screen
// once the Java activity let it start, then the main menu once the start-up
// chain is through.
constexpr DemoStep kSteps[] = {
    {"01-loading.png", R"({"scene": 1000, "hostCall": "NativeJniGameStart"})", R"({"cmd": "step", "seconds": 0.5})"},
    {"02-main-menu.png", R"({"scene": 1001})", R"({"cmd": "step", "seconds": 1})"},
};

bool answeredOk(const std::string& answer)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    return reader->parse(answer.data(), answer.data() + answer.size(), &value, &errors) && value["ok"].asBool();
}

std::string request(const std::string& cmd, const std::string& arguments)
{
    return "{\"cmd\": \"" + cmd + "\"" + (arguments.empty() ? "" : ", " + arguments) + "}";
}

} // namespace

int runDemo(Driver& driver, const std::string& directory)
{
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        std::fprintf(stderr, "demo: cannot create %s: %s\n", directory.c_str(), error.message().c_str());
        return 1;
    }
    int written = 0;
    for (const DemoStep& step : kSteps) {
        const std::string wait = driver.handleLine(request("waitFor", std::string("\"until\": ") + step.waitFor +
                                                                          ", \"timeout\": 10"));
        if (!answeredOk(wait)) {
            std::fprintf(stderr, "demo: stopped before %s: the game goes no further yet\n", step.screenshot);
            break;
        }
        if (step.thenRequest)
            driver.handleLine(step.thenRequest);
        const std::string path = (std::filesystem::path(directory) / step.screenshot).string();
        Json::Value pathJson(path);
        Json::StreamWriterBuilder writer;
        writer["indentation"] = "";
        if (!answeredOk(driver.handleLine(request("screenshot", "\"path\": " + Json::writeString(writer, pathJson))))) {
            std::fprintf(stderr, "demo: cannot write %s\n", path.c_str());
            return 1;
        }
        ++written;
        if (driver.finished())
            break;
    }
    std::fprintf(stderr, "demo: %d screenshot(s) in %s\n", written, directory.c_str());
    return written > 0 ? 0 : 1;
}
