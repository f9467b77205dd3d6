// The JNI helper against a real VM in checked-JNI mode: every signature kind, failed lookups,
// exceptions, text that the VM's own UTF functions would choke on, and a long-running
// attached worker that must not leak references.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>
#include <jvmti.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "BuildPaths.h"
#include "engine/base/EventStream.h"
#include "engine/base/Log.h"
#include "engine/jni/Jni.h"
#include "engine/jni/JniCallQueue.h"
#include "engine/jni/JvmHost.h"

using namespace eng;

namespace {

// Written with slashes, the form JNI lookups take. The expected log lines repeat it as it stands.
constexpr const char* kProbe = "kb/probe/Probe";

// Gives the probe's note of the last call it received, and reading it empties the note, which
// SetUp relies on. It goes through Jni itself, so it must stay out of stretches where host events
// are counted.
std::string lastCall() {
    return Jni::callString(kProbe, "last", "()Ljava/lang/String;");
}
// The answer travels as text and the probe turns it into the type asked for: "true" for a boolean,
// "2.75" for a float, "<null>" for a null reference. It leaves no trace in lastCall.
void setAnswer(const std::string& a) {
    Jni::callVoid(kProbe, "setAnswer", "(Ljava/lang/String;)V", a);
}

// Counts of JNI references the VM holds, by kind, from the heap roots JVMTI reports.
struct RefCounts {
    // Local references live until deleted, until their native frame returns or until the thread
    // detaches. A native worker that stays attached has no frame that returns, so forgotten ones
    // pile up.
    long locals = 0;
    // Global references outlive frames and threads and go away only when deleted.
    long globals = 0;
};

// Made once, on first use, and then shared. Unlike a JNIEnv, a JVMTI environment is not bound to
// one thread, so the main thread and the worker can both count with it.
jvmtiEnv* jvmti() {
    static jvmtiEnv* env = [] {
        jvmtiEnv* e = nullptr;
        // GetEnv picks the kind of environment by the version number: a JVMTI version gives a
        // jvmtiEnv where a JNI version would give a JNIEnv.
        if (Jni::javaVM()->GetEnv(reinterpret_cast<void**>(&e), JVMTI_VERSION_1_2) != JNI_OK)
            return (jvmtiEnv*)nullptr;
        jvmtiCapabilities caps{};
        // FollowReferences refuses to run without this capability, even though nothing is tagged
        // here.
        caps.can_tag_objects = 1;
        if (e->AddCapabilities(&caps) != JVMTI_ERROR_NONE) return (jvmtiEnv*)nullptr;
        return e;
    }();
    return env;
}

RefCounts countRefs() {
    RefCounts counts;
    jvmtiHeapCallbacks cb{};
    // The callback must be a plain function pointer, so the lambda captures nothing and reaches
    // the counts through the user pointer, the last argument given to FollowReferences.
    cb.heap_reference_callback = [](jvmtiHeapReferenceKind kind, const jvmtiHeapReferenceInfo*, jlong, jlong,
                                    jlong, jlong*, jlong*, jint, void* user) -> jint {
        auto* c = static_cast<RefCounts*>(user);
        if (kind == JVMTI_HEAP_REFERENCE_JNI_LOCAL) ++c->locals;
        if (kind == JVMTI_HEAP_REFERENCE_JNI_GLOBAL) ++c->globals;
        return 0;  // roots only; do not walk the heap
    };
    // With no starting object the walk begins at the heap roots, which include the JNI references
    // of every thread, not just the caller's.
    EXPECT_EQ(jvmti()->FollowReferences(0, nullptr, nullptr, &cb, &counts), JVMTI_ERROR_NONE);
    return counts;
}

// Counts the live threads the VM knows, attached native ones included, so a worker that ended
// without detaching would still show.
jint countThreads() {
    jint n = 0;
    jthread* threads = nullptr;
    EXPECT_EQ(jvmti()->GetAllThreads(&n, &threads), JVMTI_ERROR_NONE);
    JNIEnv* env = Jni::env();
    // Each entry is a new local reference of the calling thread. Left alone, they would themselves
    // be the kind of leak countRefs looks for.
    for (jint i = 0; i < n; ++i) env->DeleteLocalRef(threads[i]);
    // The array was allocated by JVMTI, so it goes back through Deallocate and not through free or
    // delete.
    jvmti()->Deallocate(reinterpret_cast<unsigned char*>(threads));
    return n;
}

class JniTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::clear();
        // TearDown searches this output, so it must hold only what the coming test causes.
        JvmHost::clearOutput();
        EventStream::reset();
        lastCall();  // forget what an earlier test left
        // Starts after lastCall so that the clean-up call is not among the recorded host events.
        // Some tests expect an exact number of them.
        EventStream::startRecording();
    }
    // A broken JNI rule makes the checking VM print a warning and carry on, so results alone would
    // not show it. Searching the output turns such a warning into a failure of the test that
    // caused it.
    void TearDown() override {
        const std::string out = JvmHost::output();
        EXPECT_EQ(out.find("WARNING"), std::string::npos) << "the VM complained:\n" << out;
        EventStream::reset();
    }
};

// One row per signature kind: how the native side calls, what Java must have seen, and the
// converted answer.
struct Row {
    const char* name;
    const char* answer;  // what the probe is told to answer
    // Makes the call and turns its result into text, so that one comparison serves every return
    // type. Calls without a result give "-".
    std::function<std::string()> call;
    // The probe's own rendering of the call: method name, then the arguments, with text in quotes
    // and numbers and booleans bare.
    const char* javaSaw;
    std::string result;
};

TEST_F(JniTest, EverySignatureKindCarriesItsArgumentsAndResult) {
    // Where the answer is empty, the result does not depend on it: the length 7 for "abcdefg" or
    // the echoed text comes from the argument. A null string from Java arrives as an empty one,
    // hence size 0.
    const Row rows[] = {
        {"()V", "",
         [] {
             Jni::callVoid(kProbe, "v", "()V");
             return std::string("-");
         },
         "v()", "-"},
        {"()Z true", "true", [] { return std::string(Jni::callBool(kProbe, "z", "()Z") ? "T" : "F"); }, "z()",
         "T"},
        {"()Z false", "false", [] { return std::string(Jni::callBool(kProbe, "z", "()Z") ? "T" : "F"); },
         "z()", "F"},
        {"()I", "-123456", [] { return std::to_string(Jni::callInt(kProbe, "i", "()I")); }, "i()", "-123456"},
        {"()F", "2.75", [] { return std::to_string(Jni::callFloat(kProbe, "f", "()F")); }, "f()",
         std::to_string(2.75f)},
        {"()String", "com.example.pkg", [] { return Jni::callString(kProbe, "s", "()Ljava/lang/String;"); },
         "s()", "com.example.pkg"},
        {"()String null", "<null>",
         [] { return std::to_string(Jni::callString(kProbe, "s", "()Ljava/lang/String;").size()); }, "s()",
         "0"},
        {"(String)V", "",
         [] {
             Jni::callVoid(kProbe, "sv", "(Ljava/lang/String;)V", "SceneMenu");
             return std::string("-");
         },
         "sv(\"SceneMenu\")", "-"},
        {"(String)V null", "",
         [] {
             // The cast gives the null a text type. It has to reach Java as null, not as an empty
             // string.
             Jni::callVoid(kProbe, "sv", "(Ljava/lang/String;)V", (const char*)nullptr);
             return std::string("-");
         },
         "sv(null)", "-"},
        {"(String,int)V", "",
         [] {
             // Text is passed here as a std::string and elsewhere as a literal, so both forms are
             // covered.
             Jni::callVoid(kProbe, "si", "(Ljava/lang/String;I)V", std::string("toast"), 3);
             return std::string("-");
         },
         "si(\"toast\",3)", "-"},
        {"(String,String)V", "",
         [] {
             Jni::callVoid(kProbe, "ss", "(Ljava/lang/String;Ljava/lang/String;)V", "title", "message");
             return std::string("-");
         },
         "ss(\"title\",\"message\")", "-"},
        {"(Z)V", "",
         [] {
             Jni::callVoid(kProbe, "bz", "(Z)V", true);
             return std::string("-");
         },
         "bz(true)", "-"},
        {"(Z)V false", "",
         [] {
             Jni::callVoid(kProbe, "bz", "(Z)V", false);
             return std::string("-");
         },
         "bz(false)", "-"},
        {"(I,String)V", "",
         [] {
             Jni::callVoid(kProbe, "is", "(ILjava/lang/String;)V", 9000, "board");
             return std::string("-");
         },
         "is(9000,\"board\")", "-"},
        {"(String)Z", "board",
         [] {
             return std::string(Jni::callBool(kProbe, "sz", "(Ljava/lang/String;)Z", "board") ? "T" : "F");
         },
         "sz(\"board\")", "T"},
        {"(String)I", "",
         [] { return std::to_string(Jni::callInt(kProbe, "sI", "(Ljava/lang/String;)I", "abcdefg")); },
         "sI(\"abcdefg\")", "7"},
        {"(String)F", "",
         [] { return std::to_string(Jni::callFloat(kProbe, "sf", "(Ljava/lang/String;)F", "abcdef")); },
         "sf(\"abcdef\")", std::to_string(1.5f)},
        {"(String)String", "",
         [] {
             return Jni::callString(kProbe, "echo", "(Ljava/lang/String;)Ljava/lang/String;",
                                    "sfx/touch.ogg");
         },
         "echo(\"sfx/touch.ogg\")", "sfx/touch.ogg"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Set anew for each row, so no row can pass on the answer of the one before.
        setAnswer(r.answer);
        EXPECT_EQ(r.call(), r.result);
        // Has to follow the call directly, as another call to the probe would replace its note.
        EXPECT_EQ(lastCall(), r.javaSaw);
    }
    // No row may log a failed lookup or an exception. The message is built only when the check
    // fails, so front() is not called on an empty list.
    EXPECT_TRUE(Log::lines().empty()) << Log::lines().front();
}

TEST_F(JniTest, EachCallIsOneHostEventWithItsConvertedArguments) {
    EventStream::clearRecorded();
    // The byte 0xff cannot occur in UTF-8, so the event must carry U+FFFD in its place. Otherwise
    // the arguments would not be valid JSON text.
    Jni::callVoid(kProbe, "si", "(Ljava/lang/String;I)V", "a\xff", 7);
    Jni::callVoid(kProbe, "bz", "(Z)V", true);
    // A call that finds no method is recorded too, with found false and an empty array for its
    // arguments.
    Jni::callFloat(kProbe, "nope", "()F");
    const auto events = EventStream::recorded("host");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["class"], kProbe);
    EXPECT_EQ(events[0]["method"], "si");
    EXPECT_EQ(events[0]["sig"], "(Ljava/lang/String;I)V");
    EXPECT_EQ(events[0]["args"], Json::parse(R"(["a\ufffd",7])"));
    EXPECT_EQ(events[0]["found"], true);
    EXPECT_EQ(events[1]["args"], Json::parse("[true]"));
    EXPECT_EQ(events[2]["found"], false);
    EXPECT_EQ(events[2]["args"], Json::array());
}

TEST_F(JniTest, MissingClassOrMethodLogsTheLookupLineAndAnswersTheDefault) {
    struct Case {
        const char* cls;
        const char* method;
        const char* sig;
        const char* line;
    } cases[] = {
        {"kb/probe/Absent", "z", "()Z", "JNI lookup failed: kb/probe/Absent.z ()Z (class not found)"},
        {kProbe, "absent", "()Z", "JNI lookup failed: kb/probe/Probe.absent ()Z (method not found)"},
        // The name exists with another signature: still not this method.
        {kProbe, "z", "()I", "JNI lookup failed: kb/probe/Probe.z ()I (method not found)"},
        {kProbe, "i", "()Z", "JNI lookup failed: kb/probe/Probe.i ()Z (method not found)"},
    };
    // With "true" as the answer, a false below can only be the default, not something the probe
    // returned.
    setAnswer("true");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Log::clear();
        // The signature text decides the lookup, not the helper used, so all four helpers fail
        // alike on the same row. Each logs the line once, which makes four.
        EXPECT_FALSE(Jni::callBool(c.cls, c.method, c.sig));
        EXPECT_EQ(Jni::callInt(c.cls, c.method, c.sig), 0);
        EXPECT_EQ(Jni::callFloat(c.cls, c.method, c.sig), 0.0f);
        EXPECT_EQ(Jni::callString(c.cls, c.method, c.sig), "");
        const auto lines = Log::lines();
        ASSERT_EQ(lines.size(), 4u);
        for (const auto& l : lines) EXPECT_EQ(l, c.line);
    }
    EXPECT_EQ(lastCall(), "");  // nothing on the Java side ran
}

TEST_F(JniTest, AJavaExceptionIsClearedLoggedOnceAndGivesTheDefault) {
    // Four throwing calls, one for each kind of result used here. The log must then hold exactly
    // four lines, so an exception is neither lost nor reported twice.
    Jni::callVoid(kProbe, "boom", "()V");
    EXPECT_EQ(Jni::callInt(kProbe, "boomI", "()I"), 0);
    EXPECT_EQ(Jni::callString(kProbe, "boomS", "()Ljava/lang/String;"), "");
    EXPECT_FALSE(Jni::callBool(kProbe, "boomZ", "()Z"));
    const auto lines = Log::lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0],
              "JNI exception in kb/probe/Probe.boom: java.lang.IllegalStateException: probe says no");
    EXPECT_NE(lines[3].find("kb/probe/Probe.boomZ"), std::string::npos);
    // The VM goes on: the next call works and nothing is pending.
    EXPECT_EQ(Jni::callString(kProbe, "echo", "(Ljava/lang/String;)Ljava/lang/String;", "after"), "after");
    // Most JNI functions must not be called while an exception is pending, so one left behind
    // would spoil the next caller's work.
    EXPECT_FALSE(Jni::env()->ExceptionCheck());
}

TEST_F(JniTest, AnExceptionLeftPendingByAnotherCallerDoesNotBreakTheNextLookup) {
    JNIEnv* env = Jni::env();
    jclass c = env->FindClass("java/lang/IllegalArgumentException");
    ASSERT_NE(c, nullptr);
    // Only marks the exception as pending. No Java frame is there to catch it, so it stays until
    // someone clears it.
    env->ThrowNew(c, "left behind");
    // Deleting a local reference is among the few JNI calls allowed while an exception is pending.
    env->DeleteLocalRef(c);
    // The helper has to clear the foreign exception before its own lookup, and the next line
    // checks that it is logged and not dropped silently.
    EXPECT_EQ(Jni::callString(kProbe, "echo", "(Ljava/lang/String;)Ljava/lang/String;", "x"), "x");
    EXPECT_TRUE(Log::contains("left behind"));
}

TEST_F(JniTest, TextThatModifiedUtf8CannotCarryCrossesBothWays) {
    // Modified UTF-8 writes NUL as C0 80 and splits characters above U+FFFF into two encoded
    // surrogates. Here F0 9F 87 AE is U+1F1EE, which must reach Java as the pair d83c ddee. Broken
    // input gives one U+FFFD for each bad byte: the cut-off E2 82 gives two, the encoded surrogate
    // ED A0 80 three.
    struct Case {
        const char* name;
        // A std::string because the NUL case needs an explicit length of 3. A plain literal would
        // end at the NUL.
        std::string native;
        std::string javaSaw;   // the units the probe received
        std::string backHome;  // what the echo gives back
    } cases[] = {
        {"emoji", "flag \xF0\x9F\x87\xAE\xF0\x9F\x87\xA9!", R"(echo("flag \ud83c\uddee\ud83c\udde9!"))",
         "flag \xF0\x9F\x87\xAE\xF0\x9F\x87\xA9!"},
        {"NUL", std::string("a\0b", 3), R"(echo("a\u0000b"))", std::string("a\0b", 3)},
        {"invalid byte", "x\xFFy", R"(echo("x\ufffdy"))", "x\xEF\xBF\xBDy"},
        {"truncated sequence", "z\xE2\x82", R"(echo("z\ufffd\ufffd"))", "z\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"encoded surrogate", "\xED\xA0\x80", R"(echo("\ufffd\ufffd\ufffd"))",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"modified-UTF-8 NUL form", "\xC0\x80", R"(echo("\ufffd\ufffd"))", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"Indonesian text", "Bendera Nusantara \xC3\xA9", R"(echo("Bendera Nusantara \u00e9"))",
         "Bendera Nusantara \xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Jni::callString(kProbe, "echo", "(Ljava/lang/String;)Ljava/lang/String;", c.native),
                  c.backHome);
        EXPECT_EQ(lastCall(), c.javaSaw);
    }
}

TEST_F(JniTest, JavaStringsWithNulAndLoneSurrogatesArriveAsValidUtf8) {
    // The pair d83d de00 joins to U+1F600, four bytes in UTF-8. The same kinds of unit in the
    // wrong order, de00 d83d, give two U+FFFD. The split literal keeps the A out of the hex escape
    // before it, which would otherwise take it as another digit.
    struct Case {
        // UTF-16 units in hex, from which the probe builds the string. They are spelt out because
        // a lone surrogate sent as text would be replaced on its way into Java.
        const char* units;
        std::string expected;
    } cases[] = {
        {"d83d de00", "\xF0\x9F\x98\x80"},
        {"0041 0000 0042", std::string("A\0B", 3)},
        {"d800 0041",
         "\xEF\xBF\xBD"
         "A"},
        {"0041 dc00", "A\xEF\xBF\xBD"},
        {"de00 d83d", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"00e9 20ac", "\xC3\xA9\xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        EXPECT_EQ(Jni::callString(kProbe, "fromUnits", "(Ljava/lang/String;)Ljava/lang/String;", c.units),
                  c.expected);
    }
}

TEST_F(JniTest, TenThousandCallsFromAnAttachedWorkerLeakNoReference) {
    // Taken before the worker exists, to compare with the state after it has attached, worked and
    // ended.
    const RefCounts beforeAll = countRefs();
    const jint threadsBefore = countThreads();
    // Written by the worker and read here only after join, so no lock is needed.
    RefCounts before, after, probeDelta;
    std::string failure;
    std::thread worker([&] {
        // Warm up: the first calls load classes and resolve methods.
        for (int k = 0; k < 10; ++k)
            Jni::callString(kProbe, "echo", "(Ljava/lang/String;)Ljava/lang/String;", "w");
        // The counter itself must see a leak: five deliberate local references.
        JNIEnv* env = Jni::env();
        // If five known references did not show up as a difference of five, an unchanged count
        // after the loop would prove nothing.
        const RefCounts base = countRefs();
        jstring leaked[5];
        for (auto& l : leaked) l = env->NewStringUTF("leak");
        probeDelta.locals = countRefs().locals - base.locals;
        for (auto& l : leaked) env->DeleteLocalRef(l);

        before = countRefs();
        for (int k = 0; k < 10000; ++k) {
            // The largest value is 9999 * 7919 = 79,182,081, well within an int. The texts all
            // differ, so an echo left over from another call would not match.
            const std::string text = std::to_string(k * 7919);
            // The five paths take turns, so each runs 2,000 times and a leak of one reference per
            // call stands far above the noise.
            switch (k % 5) {
                case 0:
                    if (Jni::callString(kProbe, "echo", "(Ljava/lang/String;)Ljava/lang/String;", text) !=
                        text)
                        failure = "echo " + text;
                    break;
                case 1:
                    Jni::callVoid(kProbe, "ss", "(Ljava/lang/String;Ljava/lang/String;)V", text, "b");
                    break;
                case 2:
                    Jni::callInt(kProbe, "sI", "(Ljava/lang/String;)I", text);
                    break;
                case 3:
                    Jni::callBool(kProbe, "absent", "()Z");
                    break;  // failed lookups too
                default:
                    Jni::callInt(kProbe, "boomI", "()I");
                    break;  // and exceptions
            }
        }
        // Counted while the worker is still attached. Detaching would free its local references
        // and hide a leak.
        after = countRefs();
    });
    worker.join();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(probeDelta.locals, 5);
    // Local references must match exactly, as the main thread is waiting in join and adds none.
    EXPECT_EQ(after.locals, before.locals);
    // The VM's own threads (compiler, cleaner) take a global reference now and then at moments of
    // their own, so a busy machine can show one or two more. A leak in any of the five call paths
    // would show 2,000 more: allow the VM its few and no more.
    constexpr int kVmOwnGlobals = 16;
    EXPECT_LE(after.globals - before.globals, kVmOwnGlobals);
    // Counts again after the worker has ended, so global references left by attaching or detaching
    // are caught as well.
    EXPECT_LE(countRefs().globals - beforeAll.globals, kVmOwnGlobals);
    // The worker was detached when it ended.
    EXPECT_EQ(countThreads(), threadsBefore);
    // Drops the 4,000 or so lines that the failed lookups and exceptions wrote on purpose.
    Log::clear();
}

TEST_F(JniTest, ThreadsCallingAtOnceEachGetTheirOwnAnswers) {
    constexpr int kThreads = 4;
    std::vector<std::thread> threads;
    // Each thread writes only its own element, so the threads share no memory location and need no
    // lock.
    std::vector<int> wrong(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, because the loop changes it while the threads are running.
        threads.emplace_back([t, &wrong] {
            for (int k = 0; k < 500; ++k) {
                // The thread's number leads the text, so an answer meant for another thread cannot
                // match.
                const std::string text = std::to_string(t) + ":" + std::to_string(k) + "\xF0\x9F\x87\xAE";
                if (Jni::callString(kProbe, "echo", "(Ljava/lang/String;)Ljava/lang/String;", text) != text)
                    ++wrong[t];
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
    // 4 threads of 500 calls must give 2,000 events, so none may be lost when threads record at
    // once. lastCall is not used, as the threads share the probe's one note.
    EXPECT_EQ(EventStream::recorded("host").size(), static_cast<size_t>(kThreads * 500));
}

TEST_F(JniTest, RegisteredNativesAreCalledFromJava) {
    // Static because the native function is a lambda without captures and can reach it no other
    // way.
    static int seen = 0;
    // The plus turns the lambda into the plain function pointer JNI wants. Its second parameter is
    // a jclass because the Java method is static.
    JNINativeMethod m[] = {{const_cast<char*>("nativeAdd"), const_cast<char*>("(II)I"),
                            reinterpret_cast<void*>(+[](JNIEnv*, jclass, jint a, jint b) -> jint {
                                ++seen;
                                return a + b;
                            })}};
    ASSERT_TRUE(Jni::registerNatives(kProbe, m, 1));
    // Goes from native code to Java and back into native code: 40 and 2 must return as 42, and the
    // counter shows that the lambda ran once.
    EXPECT_EQ(Jni::callInt(kProbe, "callNativeAdd", "(II)I", 40, 2), 42);
    EXPECT_EQ(seen, 1);
    // An unknown class gives false and a log line naming it.
    EXPECT_FALSE(Jni::registerNatives("kb/probe/Absent", m, 1));
    EXPECT_TRUE(Log::contains("kb/probe/Absent"));
}

TEST_F(JniTest, WithoutAVmEveryCallIsAFailedLookup) {
    // The VM, the environment and the class loader are fetched before the reset, since Jni hands
    // out no environment after it and they are needed to put it back.
    JavaVM* vm = Jni::javaVM();
    JNIEnv* env = Jni::env();
    jclass lc = env->FindClass("java/lang/ClassLoader");
    jmethodID gs = env->GetStaticMethodID(lc, "getSystemClassLoader", "()Ljava/lang/ClassLoader;");
    jobject loader = env->CallStaticObjectMethod(lc, gs);
    ASSERT_FALSE(env->ExceptionCheck());
    Jni::reset();
    EXPECT_EQ(Jni::env(), nullptr);
    EXPECT_EQ(Jni::callString(kProbe, "echo", "(Ljava/lang/String;)Ljava/lang/String;", "x"), "");
    EXPECT_FALSE(Jni::callBool(kProbe, "z", "()Z"));
    // Both calls answer their defaults and log the same form of line as other failed lookups, with
    // the missing VM as the reason.
    EXPECT_EQ(
        Log::lines(),
        (std::vector<std::string>{
            "JNI lookup failed: kb/probe/Probe.echo (Ljava/lang/String;)Ljava/lang/String; (no Java VM)",
            "JNI lookup failed: kb/probe/Probe.z ()Z (no Java VM)"}));
    // The calls are recorded as host events even without a VM, marked as not found.
    const auto events = EventStream::recorded("host");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["found"], false);
    // Puts the helper back as it was, because later tests in this process use the same VM. The
    // loader reference is deleted only after it has been handed over, and the echo at the end
    // shows that lookups work again.
    Jni::setJavaVM(vm);
    Jni::setClassLoader(env, loader);
    env->DeleteLocalRef(loader);
    env->DeleteLocalRef(lc);
    EXPECT_EQ(Jni::callString(kProbe, "echo", "(Ljava/lang/String;)Ljava/lang/String;", "back"), "back");
}

// A loader that counts its requests stands in for the app's: a class is asked for once however
// often it is called, a missing class too (each miss would throw inside the VM), and replacing the
// loader forgets what the old one found.
TEST_F(JniTest, AClassIsLookedUpOnceAndKeptUntilTheLoaderChanges) {
    JNIEnv* env = Jni::env();
    jclass lc = env->FindClass("kb/probe/CountingLoader");
    ASSERT_NE(lc, nullptr);
    const jmethodID make = env->GetMethodID(lc, "<init>", "()V");
    const jmethodID loadsId = env->GetMethodID(lc, "loads", "()I");
    ASSERT_TRUE(make && loadsId);
    auto newLoader = [&] {
        jobject o = env->NewObject(lc, make);
        EXPECT_FALSE(env->ExceptionCheck());
        return o;
    };
    auto loads = [&](jobject loader) {
        const int n = env->CallIntMethod(loader, loadsId);
        EXPECT_FALSE(env->ExceptionCheck());
        return n;
    };
    jobject counting = newLoader();
    ASSERT_NE(counting, nullptr);
    Jni::setClassLoader(env, counting);
    for (int k = 0; k < 50; ++k) {
        EXPECT_EQ(Jni::callString(kProbe, "echo", "(Ljava/lang/String;)Ljava/lang/String;", "k"), "k");
        Jni::callVoid(kProbe, "v", "()V");
        EXPECT_EQ(Jni::callInt("kb/probe/Absent", "i", "()I"), 0);
    }
    EXPECT_EQ(loads(counting), 2);  // Probe and Absent, once each
    // Every failed call still says so, each time.
    EXPECT_EQ(Log::lines().size(), 50u);
    Log::clear();

    jobject second = newLoader();
    Jni::setClassLoader(env, second);
    lastCall();
    EXPECT_EQ(loads(second), 1);
    EXPECT_EQ(loads(counting), 2);

    // Back to the system loader, as the other cases expect.
    jclass cl = env->FindClass("java/lang/ClassLoader");
    jobject system = env->CallStaticObjectMethod(
        cl, env->GetStaticMethodID(cl, "getSystemClassLoader", "()Ljava/lang/ClassLoader;"));
    ASSERT_FALSE(env->ExceptionCheck());
    Jni::setClassLoader(env, system);
    for (jobject o : {counting, second, system}) env->DeleteLocalRef(o);
    env->DeleteLocalRef(cl);
    env->DeleteLocalRef(lc);
}

// Queued void calls run on the queue's thread in the order they were made, the caller goes on
// while one runs, and a call that answers a value sees every void call made to its class before
// it, without waiting for another class's.
TEST_F(JniTest, QueuedVoidCallsRunInOrderOffTheCallerAndValueCallsWaitForThem) {
    Jni::callString(kProbe, "order", "()Ljava/lang/String;");
    Jni::setVoidCallsQueued(true);
    ASSERT_TRUE(Jni::voidCallsQueued());
    Jni::callVoid(kProbe, "hold", "()V");
    EXPECT_EQ(Jni::callInt("java/lang/Integer", "parseInt", "(Ljava/lang/String;)I", "42"), 42);
    // The caller is not held: it lets the held call go itself, straight through JNI (a value
    // call would first wait for the queue).
    JniStaticMethod letGo;
    ASSERT_TRUE(Jni::findStaticMethod(letGo, kProbe, "letGo", "()V"));
    letGo.env->CallStaticVoidMethod(letGo.classID, letGo.methodID);
    letGo.env->DeleteLocalRef(letGo.classID);
    EXPECT_EQ(Jni::callString(kProbe, "held", "()Ljava/lang/String;"), "let go");

    std::string expected;
    for (int k = 0; k < 200; ++k) {
        Jni::callVoid(kProbe, "note", "(I)V", k);
        expected += std::to_string(k) + "q ";
    }
    expected.pop_back();
    EXPECT_EQ(Jni::callString(kProbe, "order", "()Ljava/lang/String;"), expected);
    // Copies of the text travel with the call: the caller's buffer is gone before it runs.
    {
        std::string text = "copied \xF0\x9F\x87\xAE";
        Jni::callVoid(kProbe, "sv", "(Ljava/lang/String;)V", text.c_str());
        text.assign(text.size(), 'x');
    }
    EXPECT_EQ(lastCall(), "sv(\"copied \\ud83c\\uddee\")");
    Jni::callVoid(kProbe, "sv", "(Ljava/lang/String;)V", static_cast<const char*>(nullptr));
    EXPECT_EQ(lastCall(), "sv(null)");
    // Every call is still one event, emitted on the caller's thread as it was made.
    EXPECT_EQ(EventStream::recorded("host").size(), 1u + 1 + 1 + 1 + 200 + 1 + 2 + 2);

    Jni::setVoidCallsQueued(false);
    Jni::callVoid(kProbe, "note", "(I)V", 7);
    EXPECT_EQ(Jni::callString(kProbe, "order", "()Ljava/lang/String;"), "7m");
}

// A job that starts its queue again while a stop waits for it (the VM's start finishing as the
// process exits) must not leave the stop waiting for ever; the queue starts again afterwards.
TEST(JniCallQueueTest, AStartFromAJobDuringTheStopDoesNotKeepTheStopWaiting) {
    JniCallQueue q;
    q.start();
    std::atomic<bool> started{false}, restarted{false};
    ASSERT_TRUE(q.push("", [&] {
        started = true;
        while (q.running()) std::this_thread::yield();  // until the stop below has begun
        q.start();
        restarted = true;
    }));
    while (!started) std::this_thread::yield();
    q.stop();  // with the fault this never returns (the test times out)
    EXPECT_TRUE(restarted.load());
    EXPECT_FALSE(q.running());
    q.start();
    EXPECT_TRUE(q.running());
    std::atomic<int> ran{0};
    ASSERT_TRUE(q.push("", [&] { ++ran; }));
    q.drain();
    EXPECT_EQ(ran.load(), 1);
}

// A start handed to startLater (here: giving the VM back after a reset) runs on the queue's
// thread once released, or as soon as a value call needs it; void calls made before wait behind
// it; a start cancelled before it ran never runs, and the calls behind it find no VM.
TEST_F(JniTest, AStartLaterRunsWhenReleasedOrNeededAndCallsWaitBehindIt) {
    enum class Then { Release, ValueCall, Cancel };
    for (Then then : {Then::Release, Then::ValueCall, Then::Cancel}) {
        SCOPED_TRACE(static_cast<int>(then));
        Jni::callString(kProbe, "order", "()Ljava/lang/String;");
        Jni::reset();
        Log::clear();
        std::atomic<int> starts{0};
        Jni::startLater([&] {
            ++starts;
            JvmHost::reconnect();
        });
        EXPECT_TRUE(Jni::startPending());
        Jni::callVoid(kProbe, "note", "(I)V", 1);
        Jni::callVoid(kProbe, "note", "(I)V", 2);
        // Nothing has run: no start, no call, no failed look-up. (The pause gives a start that
        // was not held the time to show; a held one never runs, however long the pause.)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(starts.load(), 0);
        EXPECT_EQ(Jni::javaVM(), nullptr);
        EXPECT_TRUE(Log::lines().empty());
        if (then == Then::Release) Jni::releaseStart();
        if (then == Then::Cancel) {
            Jni::setVoidCallsQueued(false);
            EXPECT_EQ(starts.load(), 0);
            EXPECT_EQ(Log::lines().size(), 2u);  // each queued call: no Java VM
            JvmHost::reconnect();
            EXPECT_EQ(Jni::callString(kProbe, "order", "()Ljava/lang/String;"), "");
            continue;
        }
        EXPECT_EQ(Jni::callString(kProbe, "order", "()Ljava/lang/String;"), "1q 2q");
        EXPECT_EQ(starts.load(), 1);
        EXPECT_FALSE(Jni::startPending());
        EXPECT_TRUE(Log::lines().empty());
        Jni::setVoidCallsQueued(false);
    }
}

// Run alone: breaks a checked-JNI rule on purpose and reports whether the hook saw the warning.
int provokeWarning() {
    JNIEnv* env = Jni::env();
    JniStaticMethod info;
    // Returns 2 when the probe method is missing, so that this is not mistaken for 1, a VM that
    // gave no warning. On success info.classID is a local reference that has to be deleted below.
    if (!Jni::findStaticMethod(info, kProbe, "v", "()V")) return 2;
    // Calls JNI directly, because the point is to leave out the exception check between this call
    // and the next.
    env->CallStaticVoidMethod(info.classID, info.methodID);
    // Deliberately no exception check before the next JNI call.
    jstring s = env->NewStringUTF("unchecked");
    env->DeleteLocalRef(s);
    env->DeleteLocalRef(info.classID);
    const std::string out = JvmHost::output();
    // Success here means that a broken rule does reach JvmHost::output(), which is what gives
    // TearDown's search its worth.
    if (out.find("WARNING") != std::string::npos) {
        std::printf("checked-JNI warning caught\n");
        return 0;
    }
    std::printf("no warning seen; output was: %s\n", out.c_str());
    return 1;
}

// With the VM in the process: says whether the VM made its performance-counter file, then
// crashes in native code (tests/jni/crash_leaves_no_files.sh looks for the VM's report).
int crashInNative() {
    const passwd* user = ::getpwuid(::geteuid());
    const std::string perf = std::string("/tmp/hsperfdata_") + (user ? user->pw_name : "") + "/" +
                             std::to_string(::getpid());
    std::printf("pid %d, performance file %s\n", int(::getpid()), ::access(perf.c_str(), F_OK) == 0 ? perf.c_str() : "none");
    std::fflush(stdout);
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    Log::setEchoToStderr(false);
    if (!JvmHost::start(buildpaths::probeJar, {"-Xcheck:jni", "-Xrs"})) {
        std::fprintf(stderr, "no Java VM\n");
        return 1;
    }
    if (argc > 1 && std::strcmp(argv[1], "--provoke-jni-warning") == 0) return provokeWarning();
    if (argc > 1 && std::strcmp(argv[1], "--crash-in-native") == 0) return crashInNative();
    return RUN_ALL_TESTS();
}
