#pragma once
// JSON without exceptions: parsing gives a value the caller tests, and the typed look-ups give
// the caller's default for a missing member or a member of another type.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/EventStream.h"  // eng::Json

namespace eng {

struct JsonParseResult {
    bool ok = false;
    Json value;         // null when !ok
    std::string error;  // position and reason when !ok
};

class JsonReader {
  public:
    static JsonParseResult parse(std::string_view text);

    // Member `key` of an object (anything else, or a missing member, gives the default).
    // Integers accept JSON integers in range and truncate finite floats; floats accept any number.
    static int64_t getInt(const Json& object, std::string_view key, int64_t defaultValue = 0);
    static double getDouble(const Json& object, std::string_view key, double defaultValue = 0.0);
    static bool getBool(const Json& object, std::string_view key, bool defaultValue = false);
    static std::string getString(const Json& object, std::string_view key,
                                 std::string_view defaultValue = {});
    static bool has(const Json& object, std::string_view key);
    // The member if it is an array/object, else a shared empty one.
    static const Json& getArray(const Json& object, std::string_view key);
    static const Json& getObject(const Json& object, std::string_view key);
};

}  // namespace eng
