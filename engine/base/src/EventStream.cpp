/*
 * Turns each event into one JSON object, keeps it while recording is on and hands its text to the
 * registered sinks. One mutex guards all the state. emit() stamps an event with whatever setTime()
 * last stored, so the time must be set before the events that belong to it.
 */
#include "engine/base/EventStream.h"

#include <cmath>
#include <map>
#include <mutex>

namespace eng {
namespace {

struct State {
    std::mutex mutex;
    double time = 0.0;
    std::map<int, EventStream::Sink> sinks;
    int nextId = 1;
    bool recording = false;
    std::vector<Json> recorded;
};

State& state() {
    static State s;
    return s;
}

// Times are printed to the millisecond: the virtual clock's 1/60 steps would otherwise carry
// binary noise into every line.
double stamp(double t) { return std::round(t * 1000.0) / 1000.0; }

}  // namespace

void EventStream::emit(std::string_view ev, const Json& fields) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.sinks.empty() && !s.recording) return;
    Json line = Json::object();
    line["t"] = stamp(s.time);
    line["ev"] = std::string(ev);
    // A field called "t" or "ev" replaces the stamped value, because the copy comes after it.
    // Anything that is not an object, null included, adds nothing.
    if (fields.is_object()) {
        for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    }
    if (s.recording) s.recorded.push_back(line);
    if (!s.sinks.empty()) {
        // Invalid UTF-8 (a path, a host string) must not make dump() throw: replace it.
        const std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace);
        // Sinks run in the order they were added: ids only grow and the map is sorted by id. The
        // mutex is still held, so a sink must not call back into EventStream.
        for (auto& [id, sink] : s.sinks) sink(text);
    }
}

void EventStream::setTime(double seconds) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.time = seconds;
}

double EventStream::time() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.time;
}

int EventStream::addSink(Sink sink) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const int id = s.nextId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void EventStream::removeSink(int id) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.sinks.erase(id);
}

void EventStream::startRecording() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Events from an earlier recording stay, and new ones are appended; clearRecorded() or reset()
    // empties the list.
    s.recording = true;
}

void EventStream::stopRecording() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.recording = false;
}

std::vector<Json> EventStream::recorded() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.recorded;
}

std::vector<Json> EventStream::recorded(std::string_view ev) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::vector<Json> out;
    for (const Json& e : s.recorded) {
        if (e["ev"] == ev) out.push_back(e);
    }
    return out;
}

void EventStream::clearRecorded() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.recorded.clear();
}

void EventStream::reset() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // nextId keeps counting across a reset, so an id from before it cannot remove a sink added
    // later.
    s.sinks.clear();
    s.recording = false;
    s.recorded.clear();
    s.time = 0.0;
}

}  // namespace eng
