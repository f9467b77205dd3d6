#pragma once
// Text between native UTF-8 and Java strings. The VM's own UTF functions speak modified UTF-8:
// handing them an emoji (4-byte form), an embedded NUL or stray bytes aborts the VM under
// -Xcheck:jni or corrupts the text. So both directions go through UTF-16 code units:
// invalid UTF-8 becomes U+FFFD, a NUL stays a NUL, an unpaired surrogate from Java becomes U+FFFD.
#include <jni.h>

#include <string>
#include <string_view>
#include <vector>

namespace eng {

class JniString {
  public:
    JniString() = delete;

    // A new local reference (nullptr when the VM is out of memory; its exception is then
    // pending and left to the caller).
    static jstring toJava(JNIEnv* env, std::string_view utf8);
    // Empty text for a null string.
    static std::string fromJava(JNIEnv* env, jstring text);

    // The pure halves, tested without a VM.
    static std::vector<jchar> utf8ToUtf16(std::string_view utf8);
    static std::string utf16ToUtf8(const jchar* units, size_t count);
    // The same text with every invalid sequence replaced by U+FFFD.
    static std::string sanitizeUtf8(std::string_view utf8);
};

}  // namespace eng
