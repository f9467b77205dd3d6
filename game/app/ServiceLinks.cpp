/*
 * Each query reads its build setting afresh and takes the address as given when the text is not
 * empty.
 */
#include "app/ServiceLinks.h"

#include <string_view>

#include "engine/core/Node.h"
#include "engine/platform/BuildSettings.h"

namespace {
bool given(std::string_view setting) {
    return !eng::BuildSettings::get(setting).empty();
}
}  // namespace

bool ServiceLinks::sticker() {
    return given("page.sticker");
}
bool ServiceLinks::rate() {
    return given("store.prefix");
}
bool ServiceLinks::moreApps() {
    return given("page.more");
}
bool ServiceLinks::mail() {
    return given("mail.address");
}
bool ServiceLinks::facebook() {
    return given("page.facebook");
}
bool ServiceLinks::twitter() {
    return given("page.twitter");
}
bool ServiceLinks::promotion() {
    return given("catalogue.base");
}

// Only ever hides: with configured true the node keeps the visibility it had, and a null node is
// skipped.
void ServiceLinks::showOnlyIf(eng::Node* n, bool configured) {
    if (n && !configured) n->setVisible(false);
}
