#pragma once
// Opens an address in the system (browser, store, mail). Every call is recorded in the event
// stream as {"ev":"url","url":...}. On the desktop the system's opener ("xdg-open") is started
// directly, without a shell, with the address as its one argument; headless only records.
// An address without a scheme, or one starting with "-", is refused (one log line, false), and
// so is one whose scheme is not http, https, mailto or market: addresses also arrive from
// outside, and a local file or another registered handler is nothing the game opens.
#include <string>
#include <string_view>

namespace eng {

class UrlOpener {
  public:
    static bool open(std::string_view url);

    // The opener program (tests point it at a recorder). Searched in PATH when not absolute.
    static void setOpenerCommand(std::string_view program);
    static bool hasScheme(std::string_view url);
    static bool isAllowedScheme(std::string_view url);
    static void reset();
};

}  // namespace eng
