/*
 * Sends each report as one static call on the host's Firebase wrapper, holding nothing between
 * calls. The JNI signature in each call has to agree with the arguments after it.
 */
#include "app/NuvikAnalytics.h"

#include "app/HostBridge.h"
#include "engine/jni/Jni.h"

using eng::Jni;

void NuvikAnalytics::logScreen(const char* name) {
    Jni::callVoid(HostClass::kFirebase, "logScreen", "(Ljava/lang/String;)V", name);
}

void NuvikAnalytics::logAction(const char* category, const char* action) {
    Jni::callVoid(HostClass::kFirebase, "logEvent", "(Ljava/lang/String;Ljava/lang/String;)V", category,
                  action);
}

void NuvikAnalytics::logEvent(std::string name) {
    Jni::callVoid(HostClass::kFirebase, "logCustom", "(Ljava/lang/String;)V", name);
}

void NuvikAnalytics::addEvent(std::string key, std::string value) {
    Jni::callVoid(HostClass::kFirebase, "addToBundle", "(Ljava/lang/String;Ljava/lang/String;)V", key, value);
}

void NuvikAnalytics::addEvent(std::string key, int value) {
    Jni::callVoid(HostClass::kFirebase, "addToBundle", "(Ljava/lang/String;I)V", key, value);
}
