/*
 * Turns the loose JSON of a request into checked C++ values. The typed readers fetch the value
 * through requireMember and then test its type, so a missing argument and a wrong one give
 * different messages; the optional ones use their fallback only when the member is absent. The
 * readers that return a reference point into the request, which must outlive the result. The last
 * two functions translate whole argument lists between JSON and JniArgument.
 */
#include "platform/headless/DriverArgs.h"

#include <climits>
#include <cmath>

const Json::Value& requireMember(const Json::Value& request, const char* name)
{
    if (!request.isMember(name))
        throw DriverError{std::string("missing argument '") + name + "'"};
    return request[name];
}

double requireNumber(const Json::Value& request, const char* name)
{
    const Json::Value& value = requireMember(request, name);
    // Booleans are refused by name, so true cannot pass as 1.
    if (!value.isNumeric() || value.isBool())
        throw DriverError{std::string("argument '") + name + "' must be a number"};
    const double number = value.asDouble();
    // Keeps infinities and NaN out of coordinates and frame counts.
    if (!std::isfinite(number))
        throw DriverError{std::string("argument '") + name + "' must be finite"};
    return number;
}

int requireInt(const Json::Value& request, const char* name)
{
    const Json::Value& value = requireMember(request, name);
    // isInt adds the range check: 3000000000 is integral but does not fit an int, so it throws
    // here.
    if (!value.isIntegral() || value.isBool() || !value.isInt())
        throw DriverError{std::string("argument '") + name + "' must be an integer"};
    return value.asInt();
}

std::string requireString(const Json::Value& request, const char* name)
{
    const Json::Value& value = requireMember(request, name);
    if (!value.isString())
        throw DriverError{std::string("argument '") + name + "' must be a string"};
    return value.asString();
}

const Json::Value& requireObject(const Json::Value& request, const char* name)
{
    const Json::Value& value = requireMember(request, name);
    if (!value.isObject())
        throw DriverError{std::string("argument '") + name + "' must be an object"};
    return value;
}

bool optionalBool(const Json::Value& request, const char* name, bool fallback)
{
    // Only absence selects the fallback; an explicit null is a member and throws below.
    if (!request.isMember(name))
        return fallback;
    if (!request[name].isBool())
        throw DriverError{std::string("argument '") + name + "' must be true or false"};
    return request[name].asBool();
}

double optionalNumber(const Json::Value& request, const char* name, double fallback)
{
    return request.isMember(name) ? requireNumber(request, name) : fallback;
}

void requirePoint(const Json::Value& request, const char* name, float& x, float& y)
{
    const Json::Value& value = requireMember(request, name);
    // The size is tested before the elements are. x and y are written only after every test
    // passes, so a bad point leaves them alone.
    if (!value.isArray() || value.size() != 2 || !value[0].isNumeric() || !value[1].isNumeric() || value[0].isBool()
        || value[1].isBool())
        throw DriverError{std::string("argument '") + name + "' must be [x, y]"};
    x = value[0].asFloat();
    y = value[1].asFloat();
}

std::vector<JniArgument> jniArguments(const Json::Value& array)
{
    // Null stands for both a missing list and an explicit null.
    if (array.isNull())
        return {};
    if (!array.isArray())
        throw DriverError{"argument 'args' must be an array"};
    std::vector<JniArgument> args;
    for (const Json::Value& value : array) {
        // The first matching type wins. A whole number outside the int range matches none of them
        // and ends in the error.
        if (value.isBool())
            args.emplace_back(value.asBool());
        else if (value.isInt())
            args.emplace_back(value.asInt());
        else if (value.isString())
            args.emplace_back(value.asString());
        else
            throw DriverError{"'args' holds booleans, integers and strings only"};
    }
    return args;
}

Json::Value jniArgumentsJson(const std::vector<JniArgument>& args)
{
    Json::Value array(Json::arrayValue);
    // The lambda is compiled for each type a JniArgument can hold, so a type added there must
    // convert to Json::Value.
    for (const JniArgument& arg : args)
        std::visit([&array](const auto& value) { array.append(value); }, arg);
    return array;
}
