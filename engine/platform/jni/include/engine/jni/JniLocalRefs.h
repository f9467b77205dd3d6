#pragma once
// Local references made for one call, deleted together when the call is over. A native thread
// that the helper attached keeps its local references until it detaches, so every call must
// give back what it made or a long-running worker fills the VM's handle table.
#include <jni.h>

#include <vector>

namespace eng {

class JniLocalRefs {
  public:
    explicit JniLocalRefs(JNIEnv* env) : env_(env) {}
    ~JniLocalRefs();
    JniLocalRefs(const JniLocalRefs&) = delete;
    JniLocalRefs& operator=(const JniLocalRefs&) = delete;

    // Returns `ref` so it can be used in place; null is ignored.
    jobject keep(jobject ref);
    void release();

  private:
    JNIEnv* env_;
    std::vector<jobject> refs_;
};

}  // namespace eng
