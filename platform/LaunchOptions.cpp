/*
 * Builds the launch options in layers: the struct's defaults, then the environment, then the
 * command line, each overriding the one before. The first bad argument ends parsing with its
 * message. Rules that depend on the final values, such as the server's closing slash or what
 * headless mode needs, are checked after the loop, and directories get their slash last.
 */
#include "platform/LaunchOptions.h"

#include <charconv>
#include <vector>

#ifndef BRIGHTLEAF_DEFAULT_ASSET_ROOT
// Used only when the build does not define the macro itself.
#define BRIGHTLEAF_DEFAULT_ASSET_ROOT "Resources"
#endif

namespace {

// An empty name stays empty, since adding a slash would turn it into the file system root.
std::string withSlash(std::string directory)
{
    if (!directory.empty() && directory.back() != '/')
        directory += '/';
    return directory;
}

// A variable that is set but empty counts as unset. HOME=/home/u gives
// "/home/u/.local/share/brightleaf/"; with neither variable the directory is relative to the
// working directory.
std::string defaultDataDir(const std::function<const char*(const char*)>& getEnv)
{
    if (const char* xdg = getEnv("XDG_DATA_HOME"); xdg && *xdg)
        return withSlash(xdg) + "brightleaf/";
    if (const char* home = getEnv("HOME"); home && *home)
        return withSlash(home) + ".local/share/brightleaf/";
    return "brightleaf-data/";
}

// The whole text must be the number: from_chars skips no blanks and takes no plus sign, the `end`
// test refuses "80x", and the range test refuses "-1" and "65536". Zero passes, as it asks for a
// free port.
std::optional<int> parsePort(const std::string& text)
{
    int port = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535)
        return std::nullopt;
    return port;
}

// Digits only, so a sign or a blank fails. The length is not limited, because the code stays a
// string.
bool isDecimal(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

std::variant<LaunchOptions, std::string> parseLaunchOptions(int argc, const char* const* argv,
                                                            const std::function<const char*(const char*)>& getEnv)
{
    LaunchOptions options;
    // An empty variable leaves the field alone, so it cannot wipe out a default.
    auto fromEnv = [&](const char* name, std::string& field) {
        if (const char* value = getEnv(name); value && *value)
            field = value;
    };
    fromEnv("BRIGHTLEAF_SERVER", options.server);
    fromEnv("BRIGHTLEAF_REALTIME_A", options.realtimeA);
    fromEnv("BRIGHTLEAF_REALTIME_B", options.realtimeB);
    fromEnv("BRIGHTLEAF_MEMBER_ID", options.memberId);
    options.dataDir = defaultDataDir(getEnv);
    fromEnv("BRIGHTLEAF_DATA_DIR", options.dataDir);
    // Kept apart from the field, which is filled by now in any case and no longer shows whether
    // somebody chose it.
    bool dataDirGiven = getEnv("BRIGHTLEAF_DATA_DIR") && *getEnv("BRIGHTLEAF_DATA_DIR");
    options.assetRoot = BRIGHTLEAF_DEFAULT_ASSET_ROOT;

    // Leaves out the program name; with argc 0 there is none to skip.
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        // Moves the loop's own index, so the value is not read again as an option. It takes the
        // next argument whatever it looks like, even one with leading dashes.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        // The result is the error, so nullopt means success; on failure the field keeps its
        // earlier value. `option` was bound before the index moved and still names the option in
        // the message.
        auto needsValue = [&](std::string& field) -> std::optional<std::string> {
            auto text = value();
            if (!text || text->empty())
                return option + " needs a value";
            field = *text;
            return std::nullopt;
        };

        std::optional<std::string> error;
        if (option == "--headless") {
            options.headless = true;
        } else if (option == "--help" || option == "-h") {
            options.help = true;
        } else if (option == "--widget-gallery") {
            options.widgetGallery = true;
        } else if (option == "--no-auto-start") {
            options.autoStart = false;
        } else if (option == "--driver") {
            const auto text = value();
            if (!text)
                error = "--driver needs stdio or tcp:PORT";
            else if (*text == "stdio")
                options.driver = LaunchOptions::DriverKind::Stdio;
            else if (text->rfind("tcp:", 0) == 0 && parsePort(text->substr(4))) {
                // "tcp:9000" passes the prefix test at position 0, and the four characters of
                // "tcp:" are cut off to leave 9000.
                options.driver = LaunchOptions::DriverKind::Tcp;
                options.driverPort = *parsePort(text->substr(4));
            } else
                error = "--driver needs stdio or tcp:PORT, not '" + *text + "'";
        } else if (option == "--demo") {
            error = needsValue(options.demoDir);
        } else if (option == "--server") {
            error = needsValue(options.server);
        } else if (option == "--realtime-a") {
            error = needsValue(options.realtimeA);
        } else if (option == "--realtime-b") {
            error = needsValue(options.realtimeB);
        } else if (option == "--member-id") {
            error = needsValue(options.memberId);
        } else if (option == "--version-code") {
            error = needsValue(options.versionCode);
            // The error test comes first, or a missing value would be reported as a number that is
            // not decimal.
            if (!error && !isDecimal(options.versionCode))
                error = "--version-code needs a decimal number, not '" + options.versionCode + "'";
        } else if (option == "--package") {
            error = needsValue(options.packageName);
        } else if (option == "--data-dir") {
            error = needsValue(options.dataDir);
            // Counts like the environment variable: a demo then plays in the directory given.
            dataDirGiven = true;
        } else if (option == "--assets") {
            error = needsValue(options.assetRoot);
        } else if (option == "--android-init") {
            const auto text = value();
            if (text && *text == "true")
                options.androidInit = true;
            else if (text && *text == "false")
                options.androidInit = false;
            else
                error = "--android-init needs true or false";
        } else {
            error = "unknown option '" + option + "' (try --help)";
        }
        // Arguments after the first bad one are not looked at, so a later --help has no effect.
        if (error)
            return *error;
    }

    // Runs after the loop because the address may come from the environment too; the message names
    // --server in both cases. It also applies when --help was given.
    if (options.server.empty() || options.server.back() != '/')
        return std::string("--server must end with \"/\", not '") + options.server + "'";
    if (options.headless && options.driver == LaunchOptions::DriverKind::None && options.demoDir.empty())
        return std::string("--headless needs --driver or --demo");
    // Both conditions matter: a demo with a directory from either source uses that one. The
    // default path is still in dataDir here, and the caller replaces it when this is set.
    options.throwawayDataDir = !options.demoDir.empty() && !dataDirGiven;
    // Done last, so a directory from any source ends with a slash and file names can be appended
    // directly.
    options.dataDir = withSlash(options.dataDir);
    options.assetRoot = withSlash(options.assetRoot);
    return options;
}

// Nothing ties this text to the option chain in parseLaunchOptions, so a new option has to be
// added in both places.
std::string launchUsage()
{
    return "usage: brightleaf [--headless] [--driver stdio|tcp:PORT] [--demo DIR] [options]\n"
           "  --server URL          game server base URL, ending with \"/\" (BRIGHTLEAF_SERVER)\n"
           "  --realtime-a URL      realtime server address A (BRIGHTLEAF_REALTIME_A)\n"
           "  --realtime-b URL      realtime server address B (BRIGHTLEAF_REALTIME_B)\n"
           "  --member-id ID        the member id the host reports (BRIGHTLEAF_MEMBER_ID)\n"
           "  --version-code N      the installed version code the host reports\n"
           "  --package NAME        the package name the host reports\n"
           "  --data-dir DIR        stored settings, downloads, the host's profile (BRIGHTLEAF_DATA_DIR);\n"
           "                        the demo uses a throwaway one unless given\n"
           "  --assets DIR          the asset root (images/, sounds/, fonts/)\n"
           "  --no-auto-start       no NativeJniGameStart after the permission request\n"
           "  --android-init BOOL   the host's answer to JniAndroidInit (true or false)\n"
           "  --widget-gallery      a screen of the engine's widgets instead of the game, to try the driver on\n";
}
