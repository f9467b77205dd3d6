// A page has no Java VM to start: every host call is then a failed lookup, which the game already
// takes as "no host" and carries on.
#include "engine/jni/JvmHost.h"
#include "engine/base/Log.h"

namespace eng {

bool JvmHost::start(const std::string&, const std::vector<std::string>&) {
    Log::line("JVM host: no Java VM in a browser");
    return false;
}

bool JvmHost::reconnect() {
    return false;
}

bool JvmHost::running() {
    return false;
}

std::string JvmHost::output() {
    return {};
}

void JvmHost::clearOutput() {}

const char* JvmHost::libraryPath() {
    return "";
}

}  // namespace eng
