// The JSON reader: any bytes give either a value or an error with a reason, never both; the
// typed look-ups on whatever came out give values or the caller's defaults.
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/platform/JsonReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const eng::JsonParseResult r = eng::JsonReader::parse(text);
    if (r.ok == !r.error.empty()) fuzz::fail("parse result both ok and failed, or neither");
    if (!r.ok && !r.value.is_null()) fuzz::fail("failed parse left a value");
    if (r.ok) {
        // Whatever parsed writes out and reads back to the same value.
        const eng::JsonParseResult again = eng::JsonReader::parse(r.value.dump());
        if (!again.ok || again.value != r.value) fuzz::fail("written value does not read back");
        if (r.value.is_object()) {
            for (const auto& [key, value] : r.value.items()) {
                (void)eng::JsonReader::getInt(r.value, key, 7);
                (void)eng::JsonReader::getDouble(r.value, key, 7.5);
                (void)eng::JsonReader::getBool(r.value, key, true);
                (void)eng::JsonReader::getString(r.value, key, "d");
                (void)eng::JsonReader::getArray(r.value, key).size();
                (void)eng::JsonReader::getObject(r.value, key).size();
                (void)value;
            }
        }
    }
    fuzz::forgetLog();
    return 0;
}
