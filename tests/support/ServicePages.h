#pragma once
// The maker's deployment: every page, store and mail address given, as a build for its services
// has them. The game shows a link only when its address is configured (game/app/ServiceLinks),
// and the development build configures none; suites that test what the links do start here.
#include "engine/platform/BuildSettings.h"

namespace servicepages {

inline void configureAll() {
    eng::BuildSettings::set("page.more", "https://apps.example.test/more/");
    eng::BuildSettings::set("page.sticker", "https://pages.example.test/sticker");
    eng::BuildSettings::set("page.facebook", "https://pages.example.test/facebook");
    eng::BuildSettings::set("page.twitter", "https://pages.example.test/twitter");
    eng::BuildSettings::set("store.prefix", "https://store.example.test/app?id=");
    eng::BuildSettings::set("mail.address", "info@example.test");
}

}  // namespace servicepages
