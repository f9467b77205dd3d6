/*
 * Records each alert as an event and, on the desktop, also passes it to the presenter if one is
 * set.
 */
#include "engine/platform/AlertBox.h"

#include "engine/base/EventStream.h"
#include "engine/platform/Platform.h"

namespace eng {
namespace {
AlertBox::Presenter& presenter() {
    // Built on first use, so it exists even if set during static initialisation.
    static AlertBox::Presenter p;
    return p;
}
}  // namespace

void AlertBox::show(std::string_view message, std::string_view title) {
    const std::string t(title), m(message);
    EventStream::emit("alert", Json{{"title", t}, {"message", m}});
    if (Platform::isDesktop() && presenter()) presenter()(t, m);
}

void AlertBox::setPresenter(Presenter p) {
    presenter() = std::move(p);
}
void AlertBox::reset() {
    presenter() = nullptr;
}

}  // namespace eng
