#pragma once
#include <jni.h>

namespace eng {

// A static Java method found by Jni::findStaticMethod. `classID` is a local reference of the
// calling thread; Jni's call functions delete it, a caller that calls by hand deletes it.
struct JniStaticMethod {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;
    jmethodID methodID = nullptr;
};

}  // namespace eng
