#pragma once
// The observable event stream: one JSON object per event, each stamped with the virtual time.
// The headless driver prints every event as one line on stdout; tests record them in process.
// Safe to call from any thread (workers report HTTP requests); sinks run under the stream's lock.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

using Json = nlohmann::ordered_json;

class EventStream {
public:
    using Sink = std::function<void(const std::string& line)>;

    // Emits {"t":<time>,"ev":<ev>, ...fields}. `fields` must be an object (or null).
    static void emit(std::string_view ev, const Json& fields = Json::object());

    // The time stamp of later events, in seconds (the director sets it every frame).
    static void setTime(double seconds);
    static double time();

    // Sinks receive each line without its newline. Returns an id for removeSink.
    static int addSink(Sink sink);
    static void removeSink(int id);

    // In-process recording for tests.
    static void startRecording();
    static void stopRecording();
    static std::vector<Json> recorded();
    // Recorded events whose "ev" equals `ev`.
    static std::vector<Json> recorded(std::string_view ev);
    static void clearRecorded();

    // Back to the state at program start: no sinks, no recording, time 0.
    static void reset();
};

}  // namespace eng
