#pragma once
// The protected store: a few values of the application kept in the stored settings with both
// the entry's name and its value enciphered under a key built at run time from two data files
// of the asset tree. Names encipher with fixed separators (the same name always maps to the
// same stored name), values with random ones (the same value stores differently each time).
//
// init() must run once at start-up; any Save/Load before it throws std::invalid_argument
// ("Belum di init") after setting the key, so the next call works. That is the only place in
// the game that throws: using the store unkeyed is a start-up ordering fault and must surface.
//
// A name or value longer than the key is refused: nothing is stored (Save) and the default is
// returned (Load), with one log line. Save returns whether the value reached the stored
// settings; a failed write logs one line and emits no "setting" event.
//
// The key is built from the data files' bytes in memory, so a disk that cannot take the joined
// copy ("tbbt.zip", still written for whoever looks for it) keeps the same key.
#include <string>

class NuvikUserData {
  public:
    static void init();

    static bool SaveStringData(const std::string& name, const std::string& value);
    static bool SaveIntData(const std::string& name, int value);
    static bool SaveBoolData(const std::string& name, bool value);
    static bool SaveFloatData(const std::string& name, float value);

    static std::string LoadStringData(const std::string& name, const std::string& defaultValue);
    static int LoadIntData(const std::string& name, int defaultValue);
    static bool LoadBoolData(const std::string& name, bool defaultValue);
    static float LoadFloatData(const std::string& name, float defaultValue);

    // The cipher itself. _EncryptString gives "" for an over-long text (see above); callers
    // that must tell that apart from an empty text check the length against the key first.
    static std::string _EncryptString(const std::string& plain, bool fixedSeparator);
    static std::string _DecryptString(const std::string& text);
    static std::string _EncryptInt(int value);
    static std::string _EncryptFloat(float value);
    static std::string _EncryptBool(bool value);
    static int _DecryptInt(const std::string& text);
    static float _DecryptFloat(const std::string& text);
    static bool _DecryptBool(const std::string& text);

    static void _setSuperKey();
    static void _setKey();
    static bool _checkSuperKey();

    // The key in use ("" until init) and the separator alphabet.
    static std::string _raw;
    static const std::string _alphabets;

    // Forgets the key (tests).
    static void reset();
};
