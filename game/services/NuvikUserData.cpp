#include "services/NuvikUserData.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "engine/base/EventStream.h"
#include "engine/base/Log.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/Files.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/SharedRandom.h"
#include "engine/platform/ZipArchive.h"
#include "services/UserDataCipher.h"

// Entries already stored depend on this order and on the fallback key: never change either.
const std::string NuvikUserData::_alphabets = "SEjzLZdkvmyrWaQBRAtgIlPqUcXDsTHobCxOunVKGYpJiweNhFMf";
std::string NuvikUserData::_raw;

namespace {

// The draw is asked for an index from 0 to 40, so the last 11 of the 52 letters are outside it.
constexpr int kSeparatorChoices = 41;
constexpr size_t kFirstKeyBytes = 100;
constexpr size_t kSecondKeyBytes = 3;

char randomSeparator() {
    return NuvikUserData::_alphabets[size_t(eng::SharedRandom::uniformInt(0, kSeparatorChoices - 1))];
}

std::string formatInt(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", v);
    return buf;
}

std::string formatFloat(float v) {
    char buf[64];
    // Six decimals are kept, so a value such as 0.0000001 is stored as 0.000000. The largest float
    // needs 39 digits before the point, which still fits the buffer.
    std::snprintf(buf, sizeof buf, "%f", double(v));
    return buf;
}

// "atoi" without its undefined overflow: a leading number, clamped to int.
int leadingInt(const std::string& s) {
    errno = 0;
    // strtoll stops at the limits of long long by itself, so even a 30-digit number reaches the
    // checks below and ends as the int limit. Text that does not begin with a number gives 0.
    const long long v = std::strtoll(s.c_str(), nullptr, 10);
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return int(v);
}

// A text exactly as long as the key still fits. With an empty key only an empty text does.
bool fitsKey(const std::string& text) {
    return text.size() <= NuvikUserData::_raw.size();
}

void reportTooLong(const std::string& name) {
    eng::Log::print("NuvikUserData: \"%s\" or its value is longer than the key, refused", name.c_str());
}

// One protected write: the stored name and value are enciphered; the event carries only the
// plain name, never the value, and comes only once the value is stored.
bool store(const std::string& name, size_t plainLength, const std::string& cipheredValue) {
    // The caller has already enciphered the value, and an over-long one arrives here as "", just
    // like a refused name would. The plain length is passed along so that such a value is refused
    // instead of being stored as an empty text.
    if (!fitsKey(name) || plainLength > NuvikUserData::_raw.size()) {
        reportTooLong(name);
        return false;
    }
    if (!eng::SettingsStore::setStringUnreported(NuvikUserData::_EncryptString(name, true), cipheredValue)) {
        eng::Log::print("NuvikUserData: \"%s\" was not stored", name.c_str());
        return false;
    }
    eng::EventStream::emit("setting", {{"store", "protected"}, {"key", name}});
    return true;
}

// Reads the protected entry into `out`; false when it is absent (or equals the default text).
bool readProtected(const std::string& name, const std::string& defaultText, std::string& out) {
    if (!fitsKey(name)) {
        reportTooLong(name);
        return false;
    }
    // The default goes in as plain text and is compared with the text as stored, before any
    // deciphering. Callers therefore decipher only when this returns true.
    out = eng::SettingsStore::getString(NuvikUserData::_EncryptString(name, true), defaultText);
    return out != defaultText;
}

}  // namespace

void NuvikUserData::init() {
    _setSuperKey();
}

void NuvikUserData::reset() {
    _raw.clear();
}

std::string NuvikUserData::_EncryptString(const std::string& plain, bool fixedSeparator) {
    if (!fitsKey(plain)) return {};
    if (fixedSeparator) return UserDataCipher::encrypt(plain, _raw, [] { return 'O'; });
    return UserDataCipher::encrypt(plain, _raw, randomSeparator);
}

std::string NuvikUserData::_DecryptString(const std::string& text) {
    return UserDataCipher::decrypt(text, _raw);
}

std::string NuvikUserData::_EncryptInt(int value) {
    return _EncryptString(formatInt(value), false);
}

std::string NuvikUserData::_EncryptFloat(float value) {
    return _EncryptString(formatFloat(value), false);
}

std::string NuvikUserData::_EncryptBool(bool value) {
    const std::string word = value ? "true" : "false";
    // The word stands on both sides of three random letters, as in "trueabctrue", so the plain
    // text itself varies between saves. The lengths 11 and 13 in SaveBoolData follow from this
    // layout and must change with it.
    std::string plain = word;
    for (int i = 0; i < 3; ++i) plain += randomSeparator();
    plain += word;
    return _EncryptString(plain, false);
}

int NuvikUserData::_DecryptInt(const std::string& text) {
    return leadingInt(_DecryptString(text));
}

float NuvikUserData::_DecryptFloat(const std::string& text) {
    return float(std::strtod(_DecryptString(text).c_str(), nullptr));
}

bool NuvikUserData::_DecryptBool(const std::string& text) {
    // Only the first four characters count, so the letters and the repeated word are ignored, and
    // anything else, an empty text included, reads as false.
    return _DecryptString(text).compare(0, 4, "true") == 0;
}

void NuvikUserData::_setKey() {
    _raw = eng::BuildSettings::get("userdata.fallback_key");
}

void NuvikUserData::_setSuperKey() {
    const char* first = "internal/data/aadt.nuvik";
    const char* second = "internal/data/abdt.nuvik";
    if (!eng::Files::exists(first) || !eng::Files::exists(second)) {
        // Said, not silent: under the fallback key every value stored under the real one reads
        // as absent.
        for (const char* file : {first, second})
            if (!eng::Files::exists(file))
                eng::Log::print("NuvikUserData: the key's data file %s is missing; the fallback key is used",
                                eng::Files::fullPath(file).c_str());
        _setKey();
        return;
    }
    const std::string joined = eng::Files::readByteString(first) + eng::Files::readByteString(second);
    // The key comes from the joined bytes in memory: a full or read-only disk must not switch
    // the store to another key, under which every protected value stored so far is unreadable.
    // The joined archive is still left in the writable folder as before; failing to write it
    // changes nothing else.
    eng::Files::write(eng::Files::writablePath() + "tbbt.zip", joined);
    // The shipped data always holds two entries of at least 100 and 3 bytes; anything else is
    // damaged data, and the fallback key keeps the store usable.
    eng::ZipArchive zip;
    std::string data1, data2;
    bool ok1 = false, ok2 = false;
    if (zip.openBytes(joined)) {
        const std::string firstName = zip.firstEntryName();
        const std::string secondName = zip.nextEntryName();
        if (!firstName.empty()) data1 = zip.entryData(firstName, {}, &ok1);
        if (!secondName.empty()) data2 = zip.entryData(secondName, {}, &ok2);
    }
    if (!ok1 || !ok2 || data1.size() < kFirstKeyBytes || data2.size() < kSecondKeyBytes) {
        eng::Log::print("NuvikUserData: the key's data files are damaged; the fallback key is used");
        _setKey();
        return;
    }
    _raw.clear();
    _raw.append(data2, 0, kSecondKeyBytes);
    _raw.append(data1, 0, kFirstKeyBytes);
}

bool NuvikUserData::_checkSuperKey() {
    // A key of four characters or fewer counts as unset. This holds for the fallback key too: if
    // it were that short, every Save and Load would throw, not just the first.
    if (_raw.size() > 4) return true;
    _setSuperKey();
    eng::Log::line("WARNING : Key Belum di set di awal");
    throw std::invalid_argument("Belum di init");
}

bool NuvikUserData::SaveStringData(const std::string& name, const std::string& value) {
    _checkSuperKey();
    return store(name, value.size(), _EncryptString(value, false));
}

bool NuvikUserData::SaveIntData(const std::string& name, int value) {
    _checkSuperKey();
    return store(name, formatInt(value).size(), _EncryptInt(value));
}

bool NuvikUserData::SaveBoolData(const std::string& name, bool value) {
    _checkSuperKey();
    return store(name, value ? 11 : 13, _EncryptBool(value));  // word, three letters, word
}

bool NuvikUserData::SaveFloatData(const std::string& name, float value) {
    _checkSuperKey();
    return store(name, formatFloat(value).size(), _EncryptFloat(value));
}

std::string NuvikUserData::LoadStringData(const std::string& name, const std::string& defaultValue) {
    _checkSuperKey();
    std::string text;
    // A protected entry wins over a plain one of the same name, so once a value has been moved,
    // later changes to the plain entry are not seen.
    if (readProtected(name, defaultValue, text)) return _DecryptString(text);
    // readProtected also returns false for a name that is too long; this second check keeps such a
    // name from being looked up as a plain entry.
    if (!fitsKey(name)) return defaultValue;
    const std::string plain = eng::SettingsStore::getString(name, defaultValue);
    if (plain != defaultValue) {
        // Moves the plain value into the protected store; the plain entry is left in place. The
        // result is ignored on purpose of the return below: if the save is refused, the caller
        // still gets the value and the next load tries again.
        SaveStringData(name, plain);
        return plain;
    }
    return defaultValue;
}

int NuvikUserData::LoadIntData(const std::string& name, int defaultValue) {
    _checkSuperKey();
    std::string text;
    // The default is passed in the same text form a save would use before enciphering, so 5
    // becomes "5" and an absent entry compares equal to it.
    if (readProtected(name, formatInt(defaultValue), text)) return _DecryptInt(text);
    if (!fitsKey(name)) return defaultValue;
    const int plain = eng::SettingsStore::getInt(name, defaultValue);
    if (plain != defaultValue) {
        SaveIntData(name, plain);
        return plain;
    }
    return defaultValue;
}

bool NuvikUserData::LoadBoolData(const std::string& name, bool defaultValue) {
    _checkSuperKey();
    std::string text;
    if (readProtected(name, defaultValue ? "true" : "false", text)) return _DecryptBool(text);
    if (!fitsKey(name)) return defaultValue;
    const bool plain = eng::SettingsStore::getBool(name, defaultValue);
    if (plain != defaultValue) {
        SaveBoolData(name, plain);
        return plain;
    }
    return defaultValue;
}

float NuvikUserData::LoadFloatData(const std::string& name, float defaultValue) {
    _checkSuperKey();
    std::string text;
    if (readProtected(name, formatFloat(defaultValue), text)) return _DecryptFloat(text);
    if (!fitsKey(name)) return defaultValue;
    const float plain = eng::SettingsStore::getFloat(name, defaultValue);
    if (plain != defaultValue) {
        // The move keeps six decimals: a plain 0.1234567 is returned as it is this time, and as
        // 0.123457 once it is read from the protected entry.
        SaveFloatData(name, plain);
        return plain;
    }
    return defaultValue;
}
