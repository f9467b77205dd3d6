#pragma once
// The native side of the Java recorder (host/test/com/nuvikworks/testing/Recorder.java): what
// the test doubles saw and what they answer, and callbacks fired from Java.
#include <atomic>
#include <sstream>
#include <string>
#include <vector>

#include "engine/jni/Jni.h"

namespace rec {

inline constexpr const char* kRecorder = "com/nuvikworks/testing/Recorder";

// Every call the doubles recorded since the last take, one string per call.
inline std::vector<std::string> take() {
    const std::string all = eng::Jni::callString(kRecorder, "take", "()Ljava/lang/String;");
    std::vector<std::string> lines;
    std::istringstream in(all);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

inline void answer(const std::string& key, const std::string& value) {
    eng::Jni::callVoid(kRecorder, "answer", "(Ljava/lang/String;Ljava/lang/String;)V", key, value);
}

inline void clear() {
    eng::Jni::callVoid(kRecorder, "clear", "()V");
}

// A callback fired on a Java thread ends with Recorder.handOver(): a release here, matched by an
// acquire in fire(), so everything the callback did is ordered before what the test reads next
// in a way the thread sanitizer can see (the VM's own join is invisible to it).
inline std::atomic<unsigned> handOvers{0};
inline void JNICALL handOver(JNIEnv*, jclass) {
    handOvers.fetch_add(1, std::memory_order_release);
}

// Calls the static native `method` of `cls` from Java; "" or the Java exception's text.
inline std::string fire(const char* cls, const char* method, const char* arg = nullptr,
                        bool onThread = false) {
    static const bool registered = [] {
        const JNINativeMethod m[] = {
            {const_cast<char*>("handOver"), const_cast<char*>("()V"), reinterpret_cast<void*>(&handOver)}};
        return eng::Jni::registerNatives(kRecorder, m, 1);
    }();
    (void)registered;
    std::string r = eng::Jni::callString(
        kRecorder, onThread ? "fireOnThread" : "fire",
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", cls, method, arg);
    (void)handOvers.load(std::memory_order_acquire);
    return r;
}

}  // namespace rec
