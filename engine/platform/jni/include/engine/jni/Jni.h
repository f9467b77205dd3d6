#pragma once
// Calls from native code into static Java methods of the host.
//
// Each call finds its method by class path ("com/x/Y"), name and JNI signature on the calling
// thread: the thread is attached to the VM when it is not yet (and detached when it ends), and
// the class is loaded through the app's class loader, because a thread attached from native
// code only sees the system classes through FindClass. Classes and method ids are looked up
// once and kept (global references) until the VM or the loader is replaced, so a call after the
// first costs no class look-up; prepareClasses loads and initialises classes ahead of their
// first call, off the frame. A failed lookup logs one
// line, "JNI lookup failed: <class>.<method> <signature> (<reason>)", and the call answers the
// soft default (false, 0, 0.0f, empty text). A Java exception thrown by the method is cleared
// and logged in one line and the default is answered. Every local reference made for a call
// is deleted before it returns.
//
// Every call is also one event {"ev":"host","class":...,"method":...,"sig":...,"args":[...],
// "found":bool}, emitted after the lookup and before the method runs.
//
// Arguments: const char* and std::string(_view) become new Java strings (a null const char*
// becomes a null string), bool a boolean, int an int, float a float.
//
// With queued void calls on (the window game), a call that answers nothing is looked up and its
// event emitted on the calling thread, then run on the queue's thread (JniCallQueue) with copies
// of its arguments; a call that answers a value first waits until those to its class have run.
#include <jni.h>

#include <optional>
#include <string>
#include <tuple>
#include <string_view>
#include <functional>
#include <type_traits>

#include "engine/base/EventStream.h"
#include "engine/jni/JniLocalRefs.h"
#include "engine/jni/JniStaticMethod.h"
#include "engine/jni/JniString.h"

namespace eng {

class Jni {
  public:
    Jni() = delete;

    // The process's VM (JNI_OnLoad on a device, JvmHost on the desktop); nullptr = no host.
    static void setJavaVM(JavaVM* vm);
    static JavaVM* javaVM();
    // The calling thread's environment, attaching the thread when needed; nullptr without a VM.
    static JNIEnv* env();
    // The class loader that finds the host's classes (kept as a global reference). Without
    // one, lookups fall back to FindClass.
    static void setClassLoader(JNIEnv* env, jobject loader);

    // Finds a static method; on failure logs the lookup line (unless `quiet`) and returns false.
    static bool findStaticMethod(JniStaticMethod& out, const char* className, const char* methodName,
                                 const char* signature, bool quiet = false);

    // A pending exception is cleared and logged ("JNI exception in <where>: <text>"); true if
    // there was one.
    static bool clearException(JNIEnv* env, const char* where);

    template <typename... A>
    static void callVoid(const char* cls, const char* method, const char* sig, const A&... args) {
        call<void>(cls, method, sig, args...);
    }
    template <typename... A>
    static bool callBool(const char* cls, const char* method, const char* sig, const A&... args) {
        return call<bool>(cls, method, sig, args...);
    }
    template <typename... A>
    static int callInt(const char* cls, const char* method, const char* sig, const A&... args) {
        return call<int>(cls, method, sig, args...);
    }
    template <typename... A>
    static float callFloat(const char* cls, const char* method, const char* sig, const A&... args) {
        return call<float>(cls, method, sig, args...);
    }
    template <typename... A>
    static std::string callString(const char* cls, const char* method, const char* sig, const A&... args) {
        return call<std::string>(cls, method, sig, args...);
    }

    // Loads and initialises these classes (slashed paths) and keeps them, so that their first
    // call does no class loading; quietly skips those that are missing.
    static void prepareClasses(const char* const* classNames, size_t count);

    // Void calls run in order on a thread of their own (true) or on the caller's (false, the
    // default). Turning it off runs what was queued first.
    static void setVoidCallsQueued(bool on);
    static bool voidCallsQueued();
    // Returns once every queued void call to that class (every one, for nullptr) has run (a
    // no-op on the queue's own thread).
    static void waitForQueuedCalls(const char* className = nullptr);
    // Runs work on the queue's thread after what was queued before it (false, and nothing run,
    // when the queue is off): a question for the host whose answer the caller need not wait for.
    static bool runOnQueue(std::function<void()> work);

    // Starts the VM later, on the queue's thread (turning queued void calls on): `start` runs
    // once releaseStart() is called (the window calls it once its first frame is on screen) or
    // as soon as a call that answers a value is made, which then waits for it. Until `start` has
    // run, void calls wait in the queue behind it, their look-up and event done there. An exit
    // before then cancels it.
    static void startLater(std::function<void()> start);
    static void releaseStart();
    // True from startLater() until `start` has returned.
    static bool startPending();

    // Registers native methods on a host class (the desktop host, where the game is not a
    // library the VM loaded). False (one log line) when the class is missing.
    static bool registerNatives(const char* className, const JNINativeMethod* methods, int count);

    // Runs the queued calls, drops the kept classes, the VM pointer and the class loader (tests
    // that run without a host).
    static void reset();

  private:
    // Argument conversion: one overload per type the bridge passes.
    static jvalue toJava(JNIEnv* env, const char* s, JniLocalRefs& refs);
    static jvalue toJava(JNIEnv* env, std::string_view s, JniLocalRefs& refs);
    static jvalue toJava(JNIEnv* env, const std::string& s, JniLocalRefs& refs) {
        return toJava(env, std::string_view(s), refs);
    }
    static jvalue toJava(JNIEnv*, bool b, JniLocalRefs&) {
        jvalue v;
        v.z = b ? JNI_TRUE : JNI_FALSE;
        return v;
    }
    static jvalue toJava(JNIEnv*, int i, JniLocalRefs&) {
        jvalue v;
        v.i = static_cast<jint>(i);
        return v;
    }
    static jvalue toJava(JNIEnv*, float f, JniLocalRefs&) {
        jvalue v;
        v.f = static_cast<jfloat>(f);
        return v;
    }
    // A queued call's own copy of an argument: text is copied, a null const char* stays null.
    static std::optional<std::string> owned(const char* s) {
        return s ? std::optional<std::string>(s) : std::nullopt;
    }
    static std::optional<std::string> owned(const std::optional<std::string>& s) { return s; }
    static std::string owned(std::string_view s) { return std::string(s); }
    static std::string owned(const std::string& s) { return s; }
    static bool owned(bool b) { return b; }
    static int owned(int i) { return i; }
    static float owned(float f) { return f; }
    static Json toJson(const std::optional<std::string>& s) { return s ? toJson(*s) : Json(nullptr); }
    // A void call queued before the VM was there: looked up, reported and run on the queue's
    // thread.
    template <typename... O>
    static void callQueued(const std::string& cls, const std::string& method, const std::string& sig,
                           const std::tuple<O...>& args) {
        std::apply([&](const O&... a) { call<void>(cls.c_str(), method.c_str(), sig.c_str(), a...); }, args);
    }
    // Waits until a start given to startLater has run, letting it begin now.
    static void waitForStart();
    static bool onQueue();
    static jvalue toJava(JNIEnv* env, const std::optional<std::string>& s, JniLocalRefs& refs) {
        return s ? toJava(env, std::string_view(*s), refs) : toJava(env, static_cast<const char*>(nullptr), refs);
    }
    // Hands a void call to a class to the queue's thread; false when the queue is off.
    static bool queueVoid(const char* className, std::function<void()> job);
    // Finds the method again on the queue's thread (kept, so no look-up) and runs it.
    template <typename... O>
    static void runQueued(const std::string& cls, const std::string& method, const std::string& sig,
                          const std::tuple<O...>& args) {
        JniStaticMethod info;
        if (!findStaticMethod(info, cls.c_str(), method.c_str(), sig.c_str(), true)) return;
        std::apply([&](const O&... a) { invokeWith<void>(info, cls.c_str(), method.c_str(), a...); }, args);
    }

    static Json toJson(const char* s) { return s ? Json(JniString::sanitizeUtf8(s)) : Json(nullptr); }
    static Json toJson(std::string_view s) { return Json(JniString::sanitizeUtf8(s)); }
    static Json toJson(const std::string& s) { return Json(JniString::sanitizeUtf8(s)); }
    static Json toJson(bool b) { return Json(b); }
    static Json toJson(int i) { return Json(i); }
    static Json toJson(float f) { return Json(f); }

    // clearException with "<class>.<method>" as the place.
    static bool clearCallException(JNIEnv* env, const char* cls, const char* method);
    static void emitCall(const char* cls, const char* method, const char* sig, Json args, bool found);
    // Run the found method with converted arguments; clear and log an exception; convert the
    // result. Each deletes info.classID.
    static void invokeVoid(JniStaticMethod& info, const jvalue* args, const char* cls, const char* method);
    static bool invokeBool(JniStaticMethod& info, const jvalue* args, const char* cls, const char* method);
    static int invokeInt(JniStaticMethod& info, const jvalue* args, const char* cls, const char* method);
    static float invokeFloat(JniStaticMethod& info, const jvalue* args, const char* cls, const char* method);
    static std::string invokeString(JniStaticMethod& info, const jvalue* args, const char* cls,
                                    const char* method);

    template <typename R, typename... A>
    static R call(const char* cls, const char* method, const char* sig, const A&... args) {
        // A value answered now must come after every void call made to its class before it.
        if constexpr (!std::is_void_v<R>) {
            if (startPending()) waitForStart();
            waitForQueuedCalls(cls);
        } else if (startPending() && !onQueue()) {
            auto copies = std::make_tuple(owned(args)...);
            if (queueVoid(cls, [c = std::string(cls), m = std::string(method), s = std::string(sig),
                                copies = std::move(copies)] { callQueued(c, m, s, copies); }))
                return;
        }
        JniStaticMethod info;
        const bool found = findStaticMethod(info, cls, method, sig);
        Json jargs = Json::array();
        (jargs.push_back(toJson(args)), ...);
        emitCall(cls, method, sig, std::move(jargs), found);
        if (!found) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R{};
        }
        if constexpr (std::is_void_v<R>) {
            if (voidCallsQueued() && !onQueue()) {
                info.env->DeleteLocalRef(info.classID);
                info.classID = nullptr;
                auto copies = std::make_tuple(owned(args)...);
                if (queueVoid(cls, [c = std::string(cls), m = std::string(method), s = std::string(sig),
                               copies = std::move(copies)] { runQueued(c, m, s, copies); }))
                    return;
                if (!findStaticMethod(info, cls, method, sig, true)) return;
            }
        }
        return invokeWith<R>(info, cls, method, args...);
    }

    // Converts the arguments and runs a found method; deletes info.classID.
    template <typename R, typename... A>
    static R invokeWith(JniStaticMethod& info, const char* cls, const char* method, const A&... args) {
        JniLocalRefs refs(info.env);
        jvalue values[sizeof...(A) + 1] = {};
        size_t i = 0;
        ((values[i++] = toJava(info.env, args, refs)), ...);
        (void)i;
        // An argument that could not be made (the VM is out of memory) leaves an exception.
        if (clearCallException(info.env, cls, method)) {
            info.env->DeleteLocalRef(info.classID);
            info.classID = nullptr;
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R{};
        }
        if constexpr (std::is_void_v<R>)
            invokeVoid(info, values, cls, method);
        else if constexpr (std::is_same_v<R, bool>)
            return invokeBool(info, values, cls, method);
        else if constexpr (std::is_same_v<R, int>)
            return invokeInt(info, values, cls, method);
        else if constexpr (std::is_same_v<R, float>)
            return invokeFloat(info, values, cls, method);
        else
            return invokeString(info, values, cls, method);
    }
};

}  // namespace eng
