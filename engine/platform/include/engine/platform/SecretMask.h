#pragma once
// Masks secrets in texts that go to the log or the event stream (request addresses above all):
// every current value of a secret build setting, the values of query parameters whose names say
// they carry a secret (key, token, password, secret, ...), and the user-info part of an address.
#include <string>
#include <string_view>

namespace eng {

class SecretMask {
  public:
    static constexpr const char* kMask = "<masked>";

    // The address with secrets replaced by kMask.
    static std::string url(std::string_view address);
    // Any text: only the values of the secret build settings are replaced.
    static std::string text(std::string_view text);
};

}  // namespace eng
