/*
 * Collects JNI local references so that they are deleted together, on release() or at destruction;
 * null references are not stored.
 */
#include "engine/jni/JniLocalRefs.h"

namespace eng {

JniLocalRefs::~JniLocalRefs() {
    release();
}

jobject JniLocalRefs::keep(jobject ref) {
    if (ref) refs_.push_back(ref);
    return ref;
}

void JniLocalRefs::release() {
    for (jobject r : refs_) env_->DeleteLocalRef(r);
    refs_.clear();
}

}  // namespace eng
