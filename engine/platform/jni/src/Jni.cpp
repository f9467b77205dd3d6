#include "engine/jni/Jni.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/jni/JniCallQueue.h"

namespace eng {
namespace {

std::atomic<JavaVM*> g_vm{nullptr};

// The class loader and its loadClass method, set once at start-up and read from any thread.
std::mutex g_loaderMutex;
jobject g_loader = nullptr;  // global reference
// Set and cleared together with g_loader: both are null or both are usable, so loadClass tests
// only the loader.
jmethodID g_loadClass = nullptr;

// Classes and method ids found so far, so that only a class's first call pays for its loading
// (a call through the loader, the class's reading, linking and initialising). A class that is
// not there is kept as nullptr (looking again would throw and catch a Java exception per call),
// as is a missing method. Classes are global references, valid on every thread.
std::mutex g_keptMutex;
std::unordered_map<std::string, jclass> g_classes;
std::unordered_map<std::string, jmethodID> g_methods;

// The void calls' thread (setVoidCallsQueued).
std::atomic<bool> g_queued{false};
JniCallQueue& callQueue() {
    static JniCallQueue queue;
    return queue;
}

// A start given to startLater: held until released (or a value call needs the VM), cancelled by
// an exit before then.
std::mutex g_startMutex;
std::condition_variable g_startChanged;
std::atomic<bool> g_startPending{false};
bool g_startReleased = false;
bool g_startCancelled = false;

void cancelStart() {
    {
        std::lock_guard<std::mutex> lock(g_startMutex);
        if (!g_startPending.load()) return;
        g_startCancelled = true;
    }
    g_startChanged.notify_all();
}

// Drops the kept classes (their global references) and methods.
void forgetKept(JNIEnv* env) {
    std::unordered_map<std::string, jclass> classes;
    {
        std::lock_guard<std::mutex> lock(g_keptMutex);
        classes.swap(g_classes);
        g_methods.clear();
    }
    if (!env) return;
    for (auto& [name, c] : classes)
        if (c) env->DeleteGlobalRef(c);
}

// Detaches a thread that Jni attached, when that thread ends: a native thread left attached
// keeps the VM from unloading and keeps every local reference it ever made.
struct Detacher {
    // Stays null on a thread that was attached by someone else, so that attachment is not ended
    // here.
    JavaVM* vm = nullptr;
    ~Detacher() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local Detacher t_detacher;

// ClassLoader.loadClass expects dots where FindClass expects slashes: "com/x/Y" becomes "com.x.Y".
std::string dotted(const char* className) {
    std::string s = className;
    for (char& c : s)
        if (c == '/') c = '.';
    return s;
}

// The reason text also picks the log function, so the "no Java VM" literal here and the one in
// findStaticMethod must stay identical.
void logLookupFailure(const char* cls, const char* method, const char* sig, const char* reason) {
    // Without a VM every call fails the same way, which the program says once at start; a missing
    // class or method in a running host is a real mismatch worth a warning.
    const bool noVm = std::strcmp(reason, "no Java VM") == 0;
    (noVm ? Log::info : Log::print)("JNI lookup failed: %s.%s %s (%s)", cls, method, sig, reason);
}

// Loads a class by its slashed path through the app's loader; a local reference or nullptr.
jclass loadClass(JNIEnv* env, const char* className) {
    jobject loader = nullptr;
    jmethodID loadClassId = nullptr;
    {
        // The pair is copied and the lock released before any Java runs. loadClass may execute
        // Java code, and if that came back into a lookup on this thread, the non-recursive mutex
        // would be locked twice.
        std::lock_guard<std::mutex> lock(g_loaderMutex);
        loader = g_loader;
        loadClassId = g_loadClass;
    }
    if (!loader) {
        jclass c = env->FindClass(className);
        // A failed FindClass leaves an exception pending; the callers expect just a nullptr.
        if (env->ExceptionCheck()) env->ExceptionClear();
        return c;
    }
    jstring name = JniString::toJava(env, dotted(className));
    if (!name) {
        env->ExceptionClear();
        return nullptr;
    }
    jobject c = env->CallObjectMethod(loader, loadClassId, name);
    // DeleteLocalRef is among the few JNI functions allowed with an exception pending, so the name
    // can be released before the check.
    env->DeleteLocalRef(name);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        if (c) env->DeleteLocalRef(c);
        return nullptr;
    }
    return static_cast<jclass>(c);
}

// The kept class of that path, loading it the first time: a global reference or nullptr.
jclass keptClass(JNIEnv* env, const char* className) {
    {
        std::lock_guard<std::mutex> lock(g_keptMutex);
        auto it = g_classes.find(className);
        if (it != g_classes.end()) return it->second;
    }
    jclass local = loadClass(env, className);
    jclass global = local ? static_cast<jclass>(env->NewGlobalRef(local)) : nullptr;
    if (local) env->DeleteLocalRef(local);
    std::lock_guard<std::mutex> lock(g_keptMutex);
    // Two threads may load the same class at once: the first one kept stays.
    auto [it, inserted] = g_classes.emplace(className, global);
    if (!inserted && global) env->DeleteGlobalRef(global);
    return it->second;
}

// Text of a throwable (its toString), for the one log line; never leaves an exception behind.
std::string describe(JNIEnv* env, jthrowable ex) {
    // Stays the answer when toString cannot be found or itself throws. The caller must have
    // cleared the original exception first, since this function calls back into Java.
    std::string text = "(no description)";
    jclass objectClass = env->FindClass("java/lang/Object");
    if (!objectClass) {
        env->ExceptionClear();
        return text;
    }
    jmethodID toString = env->GetMethodID(objectClass, "toString", "()Ljava/lang/String;");
    if (toString) {
        auto s = static_cast<jstring>(env->CallObjectMethod(ex, toString));
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else {
            text = JniString::fromJava(env, s);
        }
        if (s) env->DeleteLocalRef(s);
    } else {
        env->ExceptionClear();
    }
    env->DeleteLocalRef(objectClass);
    return text;
}

}  // namespace

void Jni::setJavaVM(JavaVM* vm) {
    g_vm.store(vm);
}

JavaVM* Jni::javaVM() {
    return g_vm.load();
}

// Three outcomes of GetEnv: an attached thread gets its environment, a detached one is attached
// now, and any other code, such as an unsupported JNI version, gives nullptr.
JNIEnv* Jni::env() {
    JavaVM* vm = g_vm.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    const jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (rc == JNI_OK) return env;
    if (rc != JNI_EDETACHED) return nullptr;
    // A daemon thread: the VM does not wait for it when the process ends.
    if (vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
        Log::line("JNI: could not attach the thread to the Java VM");
        return nullptr;
    }
    // Recorded only after the attach succeeded; this arms the detach at thread end.
    t_detacher.vm = vm;
    return env;
}

void Jni::setClassLoader(JNIEnv* env, jobject loader) {
    jobject global = loader ? env->NewGlobalRef(loader) : nullptr;
    jmethodID loadClassId = nullptr;
    if (global) {
        jclass loaderClass = env->FindClass("java/lang/ClassLoader");
        if (loaderClass) {
            loadClassId = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
            env->DeleteLocalRef(loaderClass);
        }
        if (env->ExceptionCheck()) env->ExceptionClear();
        if (!loadClassId) {
            env->DeleteGlobalRef(global);
            global = nullptr;
        }
    }
    jobject old = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_loaderMutex);
        old = g_loader;
        g_loader = global;
        g_loadClass = loadClassId;
    }
    if (old) env->DeleteGlobalRef(old);
    // Classes found through the old loader are not this loader's.
    forgetKept(env);
}

bool Jni::findStaticMethod(JniStaticMethod& out, const char* className, const char* methodName,
                           const char* signature, bool quiet) {
    out = JniStaticMethod{};
    JNIEnv* env = Jni::env();
    if (!env) {
        if (!quiet) logLookupFailure(className, methodName, signature, "no Java VM");
        return false;
    }
    // Whatever an earlier careless caller left pending would make every call below fail.
    clearException(env, "before lookup");
    jclass c = keptClass(env, className);
    if (!c) {
        if (!quiet) logLookupFailure(className, methodName, signature, "class not found");
        return false;
    }
    std::string key = className;
    key.append(1, '.').append(methodName).append(1, ' ').append(signature);
    jmethodID m = nullptr;
    bool known = false;
    {
        std::lock_guard<std::mutex> lock(g_keptMutex);
        auto it = g_methods.find(key);
        if (it != g_methods.end()) {
            known = true;
            m = it->second;
        }
    }
    if (!known) {
        m = env->GetStaticMethodID(c, methodName, signature);
        if (env->ExceptionCheck()) env->ExceptionClear();
        std::lock_guard<std::mutex> lock(g_keptMutex);
        g_methods.emplace(std::move(key), m);
    }
    if (!m) {
        if (!quiet) logLookupFailure(className, methodName, signature, "method not found");
        return false;
    }
    out.env = env;
    out.classID = static_cast<jclass>(env->NewLocalRef(c));
    out.methodID = m;
    return true;
}

void Jni::prepareClasses(const char* const* classNames, size_t count) {
    JNIEnv* env = Jni::env();
    if (!env) return;
    jclass classClass = env->FindClass("java/lang/Class");
    jmethodID forName = classClass ? env->GetStaticMethodID(classClass, "forName",
                                                            "(Ljava/lang/String;ZLjava/lang/ClassLoader;)Ljava/lang/Class;")
                                   : nullptr;
    if (env->ExceptionCheck()) env->ExceptionClear();
    jobject loader = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_loaderMutex);
        if (g_loader) loader = env->NewLocalRef(g_loader);
    }
    for (size_t i = 0; i < count; ++i) {
        if (!keptClass(env, classNames[i]) || !forName) continue;
        // Initialising runs the class's static set-up now rather than in its first call.
        jstring name = JniString::toJava(env, dotted(classNames[i]));
        if (!name) {
            env->ExceptionClear();
            continue;
        }
        jobject c = env->CallStaticObjectMethod(classClass, forName, name, JNI_TRUE, loader);
        if (env->ExceptionCheck()) env->ExceptionClear();
        if (c) env->DeleteLocalRef(c);
        env->DeleteLocalRef(name);
    }
    if (loader) env->DeleteLocalRef(loader);
    if (classClass) env->DeleteLocalRef(classClass);
}

void Jni::setVoidCallsQueued(bool on) {
    if (on) {
        callQueue().start();
        g_queued.store(true);
    } else {
        // A start still held would keep the queue from ending.
        cancelStart();
        g_queued.store(false);
        callQueue().stop();
    }
}

bool Jni::voidCallsQueued() {
    return g_queued.load();
}

void Jni::waitForQueuedCalls(const char* className) {
    if (g_queued.load()) callQueue().drain(className ? className : "");
}

bool Jni::runOnQueue(std::function<void()> work) {
    return g_queued.load() && callQueue().push("", std::move(work));
}

bool Jni::onQueue() {
    return callQueue().onQueueThread();
}

void Jni::startLater(std::function<void()> start) {
    {
        std::lock_guard<std::mutex> lock(g_startMutex);
        if (g_startPending.load()) return;
        g_startReleased = false;
        g_startCancelled = false;
        g_startPending.store(true);
    }
    setVoidCallsQueued(true);
    // After the queue itself exists, so that this runs before its destruction at exit: a start
    // still held then is not made.
    static const bool registered = (std::atexit(cancelStart), true);
    (void)registered;
    runOnQueue([start = std::move(start)] {
        bool go = false;
        {
            std::unique_lock<std::mutex> lock(g_startMutex);
            g_startChanged.wait(lock, [] { return g_startReleased || g_startCancelled; });
            go = !g_startCancelled;
        }
        if (go) start();
        // The VM made on this thread leaves with it, like a thread Jni attached.
        if (JavaVM* vm = g_vm.load()) t_detacher.vm = vm;
        {
            std::lock_guard<std::mutex> lock(g_startMutex);
            g_startPending.store(false);
        }
        g_startChanged.notify_all();
    });
}

void Jni::releaseStart() {
    {
        std::lock_guard<std::mutex> lock(g_startMutex);
        g_startReleased = true;
    }
    g_startChanged.notify_all();
}

bool Jni::startPending() {
    return g_startPending.load();
}

void Jni::waitForStart() {
    if (onQueue()) return;
    std::unique_lock<std::mutex> lock(g_startMutex);
    g_startReleased = true;
    g_startChanged.notify_all();
    g_startChanged.wait(lock, [] { return !g_startPending.load(); });
}

bool Jni::queueVoid(const char* className, std::function<void()> job) {
    return g_queued.load() && callQueue().push(className, std::move(job));
}

bool Jni::clearException(JNIEnv* env, const char* where) {
    if (!env->ExceptionCheck()) return false;
    // The throwable must be fetched before clearing, and cleared before describe, which calls Java
    // methods.
    jthrowable ex = env->ExceptionOccurred();
    env->ExceptionClear();
    const std::string text = describe(env, ex);
    env->DeleteLocalRef(ex);
    Log::print("JNI exception in %s: %s", where, JniString::sanitizeUtf8(text).c_str());
    return true;
}

bool Jni::registerNatives(const char* className, const JNINativeMethod* methods, int count) {
    JNIEnv* env = Jni::env();
    if (!env) return false;
    jclass c = loadClass(env, className);
    if (!c) {
        Log::print("JNI: no class %s for native callbacks", className);
        return false;
    }
    const jint rc = env->RegisterNatives(c, methods, count);
    const bool thrown = clearException(env, "RegisterNatives");
    env->DeleteLocalRef(c);
    // A method that is missing or not native in the class yields both a negative code and an
    // exception; either one counts as failure.
    if (rc != JNI_OK || thrown) {
        Log::print("JNI: could not register the native callbacks of %s", className);
        return false;
    }
    return true;
}

void Jni::reset() {
    cancelStart();
    setVoidCallsQueued(false);
    JNIEnv* env = Jni::env();
    forgetKept(env);
    jobject old = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_loaderMutex);
        old = g_loader;
        g_loader = nullptr;
        g_loadClass = nullptr;
    }
    if (old && env) env->DeleteGlobalRef(old);
    g_vm.store(nullptr);
}

jvalue Jni::toJava(JNIEnv* env, const char* s, JniLocalRefs& refs) {
    jvalue v;
    // Null is handled here because a string_view cannot be built from a null pointer. When a
    // string cannot be created, its exception stays pending for call() to find.
    v.l = s ? refs.keep(JniString::toJava(env, s)) : nullptr;
    return v;
}

jvalue Jni::toJava(JNIEnv* env, std::string_view s, JniLocalRefs& refs) {
    jvalue v;
    v.l = refs.keep(JniString::toJava(env, s));
    return v;
}

// Builds the place name only when something was thrown, so ordinary calls skip the string work.
bool Jni::clearCallException(JNIEnv* env, const char* cls, const char* method) {
    if (!env->ExceptionCheck()) return false;
    const std::string where = std::string(cls) + "." + method;
    return clearException(env, where.c_str());
}

void Jni::emitCall(const char* cls, const char* method, const char* sig, Json args, bool found) {
    EventStream::emit(
        "host",
        Json{{"class", cls}, {"method", method}, {"sig", sig}, {"args", std::move(args)}, {"found", found}});
}

// Needs a successful lookup: the ids are used unchecked. The class reference is spent afterwards,
// so `info` serves one call.
void Jni::invokeVoid(JniStaticMethod& info, const jvalue* args, const char* cls, const char* method) {
    info.env->CallStaticVoidMethodA(info.classID, info.methodID, args);
    clearCallException(info.env, cls, method);
    info.env->DeleteLocalRef(info.classID);
    info.classID = nullptr;
}

bool Jni::invokeBool(JniStaticMethod& info, const jvalue* args, const char* cls, const char* method) {
    const jboolean r = info.env->CallStaticBooleanMethodA(info.classID, info.methodID, args);
    const bool thrown = clearCallException(info.env, cls, method);
    info.env->DeleteLocalRef(info.classID);
    info.classID = nullptr;
    // Only an exact 1 is true: that is what a Java true arrives as.
    return !thrown && r == 1;
}

int Jni::invokeInt(JniStaticMethod& info, const jvalue* args, const char* cls, const char* method) {
    const jint r = info.env->CallStaticIntMethodA(info.classID, info.methodID, args);
    const bool thrown = clearCallException(info.env, cls, method);
    info.env->DeleteLocalRef(info.classID);
    info.classID = nullptr;
    // After an exception the returned value is meaningless, so the flag decides and not `r`.
    return thrown ? 0 : static_cast<int>(r);
}

float Jni::invokeFloat(JniStaticMethod& info, const jvalue* args, const char* cls, const char* method) {
    const jfloat r = info.env->CallStaticFloatMethodA(info.classID, info.methodID, args);
    const bool thrown = clearCallException(info.env, cls, method);
    info.env->DeleteLocalRef(info.classID);
    info.classID = nullptr;
    return thrown ? 0.0f : static_cast<float>(r);
}

std::string Jni::invokeString(JniStaticMethod& info, const jvalue* args, const char* cls,
                              const char* method) {
    // Strings come back through the object call; the cast relies on the signature naming
    // java.lang.String as return type.
    auto r = static_cast<jstring>(info.env->CallStaticObjectMethodA(info.classID, info.methodID, args));
    const bool thrown = clearCallException(info.env, cls, method);
    std::string text;
    // A null result becomes empty text, the same answer as after an exception.
    if (!thrown) text = JniString::fromJava(info.env, r);
    if (r) info.env->DeleteLocalRef(r);
    info.env->DeleteLocalRef(info.classID);
    info.classID = nullptr;
    return text;
}

}  // namespace eng
