#pragma once
// Downloads started and ended, counted from the event stream as they are emitted (on whichever
// thread emits them), with the most that ran at once; only those whose id contains `id` when
// one is given.
#include <algorithm>
#include <string>

#include "engine/base/EventStream.h"

class DownloadCounter {
  public:
    explicit DownloadCounter(const std::string& id = "") {
        const std::string idField = id.empty() ? "" : "\"id\":\"" + id + "\"";
        sink_ = eng::EventStream::addSink([this, idField](const std::string& line) {
            if (line.find("\"ev\":\"download\"") == std::string::npos) return;
            if (!idField.empty() && line.find(idField) == std::string::npos) return;
            if (line.find("\"url\":") != std::string::npos) {
                ++started;
                peakInFlight = std::max(peakInFlight, started - ended);
            } else if (line.find("\"result\":") != std::string::npos) {
                ++ended;
            }
        });
    }
    ~DownloadCounter() { eng::EventStream::removeSink(sink_); }
    DownloadCounter(const DownloadCounter&) = delete;
    DownloadCounter& operator=(const DownloadCounter&) = delete;

    int started = 0, ended = 0, peakInFlight = 0;

  private:
    int sink_ = 0;
};
