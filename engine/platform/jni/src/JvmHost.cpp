#include "engine/jni/JvmHost.h"

#include <dlfcn.h>
#include <jni.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/jni/Jni.h"

namespace eng {
namespace {

using CreateJavaVM = jint (*)(JavaVM**, void**, void*);

std::mutex g_mutex;
bool g_started = false;
JavaVM* g_vm = nullptr;  // the one this process created
std::string g_output;

// The VM prints its warnings (those of -Xcheck:jni among them) through this hook, so tests can
// read them back instead of scraping the process's stderr.
jint JNICALL vmPrintf(FILE* stream, const char* format, va_list args) {
    // Formatting uses up a va_list, and a long message is formatted twice: the copy serves the
    // first pass, args the second.
    va_list copy;
    va_copy(copy, args);
    char small[512];
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    std::string text;
    // vsnprintf returns the full length without the terminator, so 512 or more means the text was
    // cut. At exactly 512 the buffer held 511 characters and a NUL.
    if (n >= static_cast<int>(sizeof small)) {
        text.resize(static_cast<size_t>(n));
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    } else if (n > 0) {
        text.assign(small, static_cast<size_t>(n));
    }
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_output += text;
    }
    // Written after the lock is released, so a slow stream does not hold up readers of the output.
    std::fputs(text.c_str(), stream ? stream : stderr);
    return n;
}

// Gives Jni the system class loader, which finds the host's classes (they are on the class path).
void useSystemLoader(JNIEnv* env) {
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    jmethodID getSystem =
        loaderClass ? env->GetStaticMethodID(loaderClass, "getSystemClassLoader", "()Ljava/lang/ClassLoader;")
                    : nullptr;
    jobject loader = getSystem ? env->CallStaticObjectMethod(loaderClass, getSystem) : nullptr;
    if (Jni::clearException(env, "getSystemClassLoader") || !loader) {
        Log::line("JVM host: no system class loader; host classes are found with FindClass");
    } else {
        Jni::setClassLoader(env, loader);
    }
    if (loader) env->DeleteLocalRef(loader);
    if (loaderClass) env->DeleteLocalRef(loaderClass);
}

}  // namespace

const char* JvmHost::libraryPath() {
    return KB_LIBJVM_PATH;
}

bool JvmHost::start(const std::string& classpath, const std::vector<std::string>& options) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_started) {
            Log::line("JVM host: a Java VM was already created in this process");
            return false;
        }
        g_started = true;
    }
    void* lib = dlopen(KB_LIBJVM_PATH, RTLD_NOW | RTLD_GLOBAL);
    if (!lib) {
        Log::print("JVM host: cannot open %s", KB_LIBJVM_PATH);
        return false;
    }
    auto create = reinterpret_cast<CreateJavaVM>(dlsym(lib, "JNI_CreateJavaVM"));
    if (!create) {
        Log::print("JVM host: %s has no JNI_CreateJavaVM", KB_LIBJVM_PATH);
        return false;
    }

    std::vector<std::string> texts;
    texts.push_back("-Djava.class.path=" + classpath);
    // The VM is a guest in the game's process: it keeps out of the user's folders and /tmp (no
    // performance-counter file in /tmp/hsperfdata_<user>, no attach files, no hs_err_pid*.log
    // report in the working folder or /tmp when the process crashes) and leaves SIGTERM, SIGINT
    // and SIGHUP to the game, which ends its run and closes the store on them.
    for (const char* o : {"-XX:-UsePerfData", "-XX:+DisableAttachMechanism", "-XX:+SuppressFatalErrorMessage", "-Xrs"})
        texts.push_back(o);
    for (const std::string& o : options) texts.push_back(o);
    std::vector<JavaVMOption> vmOptions;
    for (std::string& t : texts) vmOptions.push_back(JavaVMOption{t.data(), nullptr});
    vmOptions.push_back(JavaVMOption{const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&vmPrintf)});

    JavaVMInitArgs init{};
    init.version = JNI_VERSION_1_8;
    init.nOptions = static_cast<jint>(vmOptions.size());
    init.options = vmOptions.data();
    init.ignoreUnrecognized = JNI_FALSE;

    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (create(&vm, reinterpret_cast<void**>(&env), &init) != JNI_OK || !vm) {
        Log::line("JVM host: the Java VM could not be created");
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_vm = vm;
    }
    Jni::setJavaVM(vm);
    useSystemLoader(env);
    return true;
}

bool JvmHost::reconnect() {
    JavaVM* vm = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        vm = g_vm;
    }
    if (!vm) return false;
    Jni::setJavaVM(vm);
    JNIEnv* env = Jni::env();
    if (!env) return false;
    useSystemLoader(env);
    return true;
}

bool JvmHost::running() {
    return Jni::javaVM() != nullptr;
}

std::string JvmHost::output() {
    // Returns a copy, and the text keeps gathering until clearOutput().
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_output;
}

void JvmHost::clearOutput() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_output.clear();
}

}  // namespace eng
