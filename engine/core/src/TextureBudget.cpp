/*
 * Counts texture bytes against a limit, using atomics instead of a lock. reserve can refuse, while
 * charge counts bytes unconditionally; release gives either back.
 */
#include "engine/core/TextureBudget.h"

#include <atomic>

namespace eng {
namespace {
std::atomic<int64_t> g_inUse{0};
std::atomic<int64_t> g_limit{TextureBudget::kDefaultLimit};
}  // namespace

bool TextureBudget::reserve(int64_t bytes) {
    int64_t now = g_inUse.load();
    do {
        // A failed exchange reloads now, so the limit is tested against the newest count. With a
        // limit of 100 and 90 in use, 10 more fit and 11 do not.
        if (bytes < 0 || now + bytes > g_limit.load()) return false;
    } while (!g_inUse.compare_exchange_weak(now, now + bytes));
    return true;
}

void TextureBudget::charge(int64_t bytes) {
    g_inUse.fetch_add(bytes);
}

void TextureBudget::release(int64_t bytes) {
    g_inUse.fetch_sub(bytes);
}

int64_t TextureBudget::inUse() {
    return g_inUse.load();
}

int64_t TextureBudget::limit() {
    return g_limit.load();
}

void TextureBudget::setLimit(int64_t bytes) {
    g_limit.store(bytes);
}

void TextureBudget::reset() {
    // The count stays, since live textures will still release their bytes.
    g_limit.store(kDefaultLimit);
}

}  // namespace eng
