/*
 * Parses text into a Json value, with syntax errors returned rather than thrown, and reads typed
 * members with a fallback. Each getter looks its key up through member and then checks the type,
 * so a missing key, a wrong type or a non-object argument ends in the default. Numbers convert
 * between integer and floating point, while strings and booleans must already have that type.
 * getArray and getObject return references, so their result must not outlive the Json passed in.
 */
#include "engine/platform/JsonReader.h"

#include <cmath>
#include <string>
#include <limits>

namespace eng {
namespace {

// The pointer reaches into object itself and holds only while that stays alive and unmodified. A
// key whose value is null still gives a non-null pointer.
const Json* member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

}  // namespace

JsonParseResult JsonReader::parse(std::string_view text) {
    JsonParseResult result;
    // The parser takes a NUL byte for the end of the input and would accept "[1]\0anything";
    // a NUL is never valid in JSON text (not even inside a string), so it is refused here.
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
        result.value = nullptr;
        // find counts from 0 and the message from 1, so "[1]" followed by a NUL is reported at
        // byte 4.
        result.error = "at byte " + std::to_string(nul + 1) + ": NUL byte in the text";
        return result;
    }
    // A parse error is reported through the callback-free, exception-free path: the value comes
    // back "discarded" and a second, sax-based pass tells where it broke.
    result.value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (result.value.is_discarded()) {
        result.value = nullptr;
        struct ErrorSax : nlohmann::json_sax<Json> {
            std::string message;
            // The handlers return true to keep the second pass going until it reaches the error.
            bool null() override { return true; }
            bool boolean(bool) override { return true; }
            bool number_integer(number_integer_t) override { return true; }
            bool number_unsigned(number_unsigned_t) override { return true; }
            bool number_float(number_float_t, const string_t&) override { return true; }
            bool string(string_t&) override { return true; }
            bool binary(binary_t&) override { return true; }
            bool start_object(std::size_t) override { return true; }
            bool key(string_t&) override { return true; }
            bool end_object() override { return true; }
            bool start_array(std::size_t) override { return true; }
            bool end_array() override { return true; }
            bool parse_error(std::size_t position, const std::string&,
                             const nlohmann::detail::exception& ex) override {
                message = "at byte " + std::to_string(position) + ": " + ex.what();
                return false;
            }
        } sax;
        Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::detail::input_format_t::json,
                        /*strict=*/true);
        result.error = sax.message.empty() ? "invalid JSON" : sax.message;
        return result;
    }
    result.ok = true;
    return result;
}

int64_t JsonReader::getInt(const Json& object, std::string_view key, int64_t def) {
    const Json* v = member(object, key);
    if (!v) return def;
    if (v->is_number_integer()) {
        // Non-negative integers are parsed as unsigned, so 9223372036854775808, one above the
        // int64_t maximum, gets here and gives def instead of wrapping to a negative number.
        if (v->is_number_unsigned() &&
            v->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return def;
        return v->get<int64_t>();
    }
    if (v->is_number_float()) {
        const double d = v->get<double>();
        // The cast drops the fraction: 2.9 gives 2 and -2.9 gives -2. It is undefined outside the
        // int64_t range, hence the bound just under 2^63 (about 9.223e18).
        if (std::isfinite(d) && std::fabs(d) < 9.2e18) return static_cast<int64_t>(d);
    }
    return def;
}

double JsonReader::getDouble(const Json& object, std::string_view key, double def) {
    const Json* v = member(object, key);
    return v && v->is_number() ? v->get<double>() : def;
}

bool JsonReader::getBool(const Json& object, std::string_view key, bool def) {
    const Json* v = member(object, key);
    return v && v->is_boolean() ? v->get<bool>() : def;
}

std::string JsonReader::getString(const Json& object, std::string_view key, std::string_view def) {
    const Json* v = member(object, key);
    return v && v->is_string() ? v->get<std::string>() : std::string(def);
}

// True for a member holding null as well, although the typed getters give their default for it.
bool JsonReader::has(const Json& object, std::string_view key) {
    return member(object, key) != nullptr;
}

const Json& JsonReader::getArray(const Json& object, std::string_view key) {
    static const Json kEmpty = Json::array();
    const Json* v = member(object, key);
    return v && v->is_array() ? *v : kEmpty;
}

const Json& JsonReader::getObject(const Json& object, std::string_view key) {
    static const Json kEmpty = Json::object();
    const Json* v = member(object, key);
    return v && v->is_object() ? *v : kEmpty;
}

}  // namespace eng
