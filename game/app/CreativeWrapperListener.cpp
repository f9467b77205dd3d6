/*
 * Turns calls arriving from the Java host into native actions. Each exported function first emits
 * an event with its own name, then calls the class method of that name, which drives HostLifecycle
 * or shows an alert. Calling a class method directly from C++ therefore performs the action
 * without the event. registerNatives() binds the same exports explicitly.
 */
#include "app/CreativeWrapperListener.h"

#include <jni.h>

#include "app/HostBridge.h"
#include "app/HostLifecycle.h"
#include "app/Words.h"
#include "engine/base/EventStream.h"
#include "engine/base/Log.h"
#include "engine/jni/Jni.h"
#include "engine/jni/JniString.h"
#include "engine/platform/AlertBox.h"

void CreativeWrapperListener::onAppPaused() {
    HostLifecycle::stopFrameLoop();
    HostLifecycle::pauseAllEffects();
    if (HostLifecycle::isBackgroundMusicPlaying()) HostLifecycle::pauseBackgroundMusic();
}

void CreativeWrapperListener::onAppResumed() {
    HostLifecycle::startFrameLoop();
    HostLifecycle::resumeAllEffects();
    // Nothing records whether onAppPaused() found music playing, so this call is made either way.
    HostLifecycle::resumeBackgroundMusic();
}

void CreativeWrapperListener::onCopyFileToSDSuccess(const std::string& path) {
    // The path is the message as data: it never becomes a format, so a "%n" in a file name is
    // shown, not interpreted.
    eng::AlertBox::show(path, Words::tr("Screenshot Captured"));
}

namespace {
void emitCallback(const char* method) {
    eng::EventStream::emit("callback", eng::Json{{"class", HostClass::kCreativeWrapper}, {"method", method}});
}
}  // namespace

extern "C" {

// The symbol name spells package, class and method in the JNI pattern, and jclass means a static
// Java method; renaming one side alone breaks the lookup by name.
JNIEXPORT void JNICALL Java_com_nuvikworks_wrapper_CreativeWrapper_onAppPaused(JNIEnv*, jclass) {
    emitCallback("onAppPaused");
    CreativeWrapperListener::onAppPaused();
}

JNIEXPORT void JNICALL Java_com_nuvikworks_wrapper_CreativeWrapper_onAppResumed(JNIEnv*, jclass) {
    emitCallback("onAppResumed");
    CreativeWrapperListener::onAppResumed();
}

JNIEXPORT void JNICALL Java_com_nuvikworks_wrapper_CreativeWrapper_onCopyFileToSDSuccess(JNIEnv* env, jclass,
                                                                                         jstring path) {
    emitCallback("onCopyFileToSDSuccess");
    CreativeWrapperListener::onCopyFileToSDSuccess(eng::JniString::fromJava(env, path));
}

}  // extern "C"

bool CreativeWrapperListener::registerNatives() {
    const JNINativeMethod methods[] = {
        {const_cast<char*>("onAppPaused"), const_cast<char*>("()V"),
         reinterpret_cast<void*>(&Java_com_nuvikworks_wrapper_CreativeWrapper_onAppPaused)},
        {const_cast<char*>("onAppResumed"), const_cast<char*>("()V"),
         reinterpret_cast<void*>(&Java_com_nuvikworks_wrapper_CreativeWrapper_onAppResumed)},
        {const_cast<char*>("onCopyFileToSDSuccess"), const_cast<char*>("(Ljava/lang/String;)V"),
         reinterpret_cast<void*>(&Java_com_nuvikworks_wrapper_CreativeWrapper_onCopyFileToSDSuccess)},
    };
    // The count must match the table: an entry added without raising it would not be registered.
    return eng::Jni::registerNatives(HostClass::kCreativeWrapper, methods, 3);
}
