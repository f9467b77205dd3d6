/*
 * Replaces secrets in text and addresses with a fixed mask. text swaps out the known values from
 * BuildSettings wherever they occur; url first masks by position, that is the user part before the
 * host and the query parameters with telling names, and then passes the result through text to
 * catch known values elsewhere, such as in the path.
 */
#include "engine/platform/SecretMask.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/platform/BuildSettings.h"

namespace eng {
namespace {

// Compares the whole name without regard to case: "Token" matches, "token2" does not.
bool isSecretParameter(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const char* const kNames[] = {
        "key",      "apikey", "api_key", "access_key", "accesskey", "token",         "access_token", "auth",
        "password", "pass",   "passwd",  "pwd",        "secret",    "client_secret", "signature",    "sig"};
    for (const char* n : kNames) {
        if (lower == n) return true;
    }
    return false;
}

void replaceAll(std::string& s, const std::string& what, const std::string& with) {
    // An empty string is found at every position, so the loop would go on inserting the mask
    // without end.
    if (what.empty()) return;
    size_t pos = 0;
    while ((pos = s.find(what, pos)) != std::string::npos) {
        s.replace(pos, what.size(), with);
        // Goes on behind the inserted text, so a replacement is not searched again.
        pos += with.size();
    }
}

}  // namespace

std::string SecretMask::text(std::string_view in) {
    std::string out(in);
    const std::string mask = kMask;
    // A secret that is itself part of the mask is skipped, since replacing it would break up masks
    // already put in.
    for (const std::string& secret : BuildSettings::secretValues()) {
        // Very short values would blank out ordinary text; none of the real ones is that short.
        if (secret.size() < 4 || mask.find(secret) != std::string::npos) continue;
        replaceAll(out, secret, mask);
    }
    return out;
}

std::string SecretMask::url(std::string_view address) {
    std::string out(address);
    const std::string mask = kMask;

    // user:password@ before the host.
    const size_t schemeEnd = out.find("://");
    if (schemeEnd != std::string::npos) {
        const size_t hostStart = schemeEnd + 3;
        const size_t hostEnd = out.find_first_of("/?#", hostStart);
        // Searches back from the end of the host part, so an '@' in the path or query is not taken
        // for the separator.
        const size_t at = out.rfind('@', hostEnd == std::string::npos ? out.size() : hostEnd);
        if (at != std::string::npos && at >= hostStart) out.replace(hostStart, at - hostStart, mask);
    }

    // Values of query parameters that carry secrets.
    const size_t query = out.find('?');
    if (query != std::string::npos) {
        const size_t fragment = out.find('#', query);
        const size_t end = fragment == std::string::npos ? out.size() : fragment;
        std::string rebuilt;
        size_t pos = query + 1;
        while (pos <= end) {
            size_t amp = out.find('&', pos);
            if (amp == std::string::npos || amp > end) amp = end;
            // A view into out, which must therefore stay unchanged until the loop ends. For
            // "h?a=1&key=x#f", end is 11 and the pairs are "a=1" and "key=x"; only the x is
            // masked, and "#f" is put back afterwards.
            std::string_view pair(out.data() + pos, amp - pos);
            const size_t eq = pair.find('=');
            if (eq != std::string_view::npos && isSecretParameter(pair.substr(0, eq))) {
                rebuilt.append(pair.substr(0, eq + 1)).append(mask);
            } else {
                rebuilt.append(pair);
            }
            if (amp < end) rebuilt.push_back('&');
            pos = amp + 1;
        }
        out = out.substr(0, query + 1) + rebuilt + out.substr(end);
    }
    return text(out);
}

}  // namespace eng
