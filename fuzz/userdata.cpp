// The protected store. Mode byte 0: the input is a stored value, deciphered as text, int, float
// and bool under a fixed key; a stored value that deciphers must also survive being written
// back. Mode byte 1: the input is the two key files (split at the second byte's position),
// from which the key is built; whatever they hold, a usable key must come out.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/Files.h"
#include "services/NuvikUserData.h"
#include "services/UserDataCipher.h"

namespace {

const std::string kKey = "k3y-of-the-store-for-fuzzing-0123456789abcdefghijklmnopqrstuvwxyz\x80\xff\x01";

void decipher(const std::string& text) {
    NuvikUserData::_raw = kKey;
    const std::string plain = NuvikUserData::_DecryptString(text);
    // One token per plain byte: the output is never longer than the tokens in the input.
    if (plain.size() > text.size()) fuzz::fail("deciphered text longer than the stored one");
    (void)NuvikUserData::_DecryptInt(text);
    (void)NuvikUserData::_DecryptFloat(text);
    (void)NuvikUserData::_DecryptBool(text);
    if (plain.size() <= kKey.size()) {
        char sep = 'a';
        const std::string again =
            UserDataCipher::encrypt(plain, kKey, [&] { return sep = sep == 'z' ? 'a' : char(sep + 1); });
        if (UserDataCipher::decrypt(again, kKey) != plain) fuzz::fail("cipher round trip changed the text");
    }
}

void keyFiles(const uint8_t* data, size_t size) {
    const std::string root = fuzz::scratch();
    static bool once = [&] {
        eng::Files::setAssetRoot(root + "assets/");
        eng::Files::setWritablePath(root + "data/");
        return true;
    }();
    (void)once;
    const size_t cut = size == 0 ? 0 : size_t(data[0]) * size / 256;
    fuzz::writeFile(root + "assets/internal/data/aadt.nuvik", data, cut);
    fuzz::writeFile(root + "assets/internal/data/abdt.nuvik", data + cut, size - cut);
    NuvikUserData::_raw.clear();
    NuvikUserData::_setSuperKey();
    // Damaged key files fall back to the built-in key: the store is keyed either way.
    if (NuvikUserData::_raw.size() <= 4) fuzz::fail("no usable key after reading the key files");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    (void)fuzz::scratch();
    if (data[0] & 1)
        keyFiles(data + 1, size - 1);
    else
        decipher(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    fuzz::forgetLog();
    return 0;
}
