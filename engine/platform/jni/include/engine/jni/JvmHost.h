#pragma once
// A Java VM inside this process, opened through libjvm: the desktop's --jvm-host CLASSPATH and
// the tests use it to run the host's classes. A process can create one VM only, once.
#include <string>
#include <vector>

namespace eng {

class JvmHost {
  public:
    JvmHost() = delete;

    // Creates the VM with the class path and extra VM options (for example "-Xcheck:jni" or
    // "-Dkey=value"), makes the calling thread its main thread and hands the VM and the system
    // class loader to Jni. False (one log line) when libjvm cannot be opened or the VM not made,
    // or when a VM was already created.
    static bool start(const std::string& classpath, const std::vector<std::string>& options = {});
    static bool running();
    // Hands the VM this process created and its system class loader to Jni again, after a
    // Jni::reset (a benchmark that resets every static between its runs). False without a VM.
    static bool reconnect();

    // Everything the VM printed through its output hook since the last clear (its -Xcheck:jni
    // warnings among it). The text also goes to stderr.
    static std::string output();
    static void clearOutput();

    // The libjvm the build found.
    static const char* libraryPath();
};

}  // namespace eng
