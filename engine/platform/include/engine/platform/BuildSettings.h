#pragma once
// Settings fixed at build time (service and page addresses, keys, archive pieces), generated
// from the build's cache variables. The launcher's `--set name=value` overrides one for this
// run. The secret ones (access key, archive password and marker, fallback key) are never
// logged or emitted: use SecretMask on any text built from them before it leaves the process.
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class BuildSettings {
  public:
    // Names: content.base, content.key, catalogue.base, page.more, page.exit_marker,
    // page.facebook, page.instagram, page.twitter, page.googleplus, page.sticker, store.prefix,
    // mail.address, archive.password, archive.marker, userdata.fallback_key.
    // An unknown name is a programmer error (assert); release builds log one line and give "".
    static std::string get(std::string_view name);

    // Run-time override. False (one log line, value not shown) for an unknown name.
    static bool set(std::string_view name, std::string_view value);
    // "name=value" as given to --set. False for a malformed text or an unknown name.
    static bool setFromArgument(std::string_view nameEqualsValue);

    static bool isKnown(std::string_view name);
    static bool isSecret(std::string_view name);
    static std::vector<std::string> names();
    // Current values of the secret settings (non-empty ones), for masking.
    static std::vector<std::string> secretValues();

    // Drops every override (tests).
    static void reset();
};

}  // namespace eng
