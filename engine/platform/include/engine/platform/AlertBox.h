#pragma once
// The platform's alert box. Every alert is recorded in the event stream as
// {"ev":"alert","title":...,"message":...}; on the desktop the presenter set by the window
// backend also shows it (headless: nothing is shown).
#include <functional>
#include <string>
#include <string_view>

namespace eng {

class AlertBox {
  public:
    using Presenter = std::function<void(const std::string& title, const std::string& message)>;

    static void show(std::string_view message, std::string_view title);
    // Desktop backends install how an alert is shown (for example a native message box).
    static void setPresenter(Presenter presenter);
    static void reset();
};

}  // namespace eng
