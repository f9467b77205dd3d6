#pragma once
// The languages the user asked the system for, most wanted first, as gettext reads them: every
// entry of LANGUAGE (a colon-separated list), then the first of LC_ALL, LC_MESSAGES and LANG
// that is set. Values come as written ("de_DE.UTF-8", "C"); empty ones are left out. Nothing is
// chosen here: the game decides which of them it speaks.
#include <functional>
#include <string>
#include <vector>

namespace eng {

class UserLanguages {
  public:
    using Lookup = std::function<const char*(const char*)>;
    static std::vector<std::string> fromEnvironment();
    static std::vector<std::string> fromEnvironment(const Lookup& getenv);
};

}  // namespace eng
