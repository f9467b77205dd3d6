/*
 * Parses a binary catalogue of translated strings into a hash table and answers lookups from it.
 * Loading empties the old table first and fills a local one that is moved in only when every read
 * stayed within the bytes, so a failed load leaves no entries and lookups give back the source
 * text.
 */
#include "engine/platform/MessageCatalog.h"

#include "engine/base/Log.h"
#include "engine/platform/Files.h"

namespace eng {

namespace {

constexpr uint32_t kMagic = 0x950412de;

// ok only ever goes from true to false, so a run of reads can be checked once at its end.
struct Reader {
    const std::vector<uint8_t>& bytes;
    bool swap;
    bool ok = true;

    uint32_t word(size_t at) {
        // Subtracting after the first test cannot wrap, as at + 4 could. In 28 bytes, 24 is the
        // last valid position.
        if (at > bytes.size() || bytes.size() - at < 4) {
            ok = false;
            return 0;
        }
        const uint32_t b0 = bytes[at], b1 = bytes[at + 1], b2 = bytes[at + 2], b3 = bytes[at + 3];
        return swap ? (b0 << 24 | b1 << 16 | b2 << 8 | b3) : (b3 << 24 | b2 << 16 | b1 << 8 | b0);
    }
    // The string of table entry i (length, offset); its terminating zero must be in the file too.
    std::string text(uint32_t table, uint32_t i) {
        const size_t entry = size_t(table) + size_t(i) * 8;
        const uint32_t length = word(entry), offset = word(entry + 4);
        // Needs one byte beyond the text: with 10 bytes left, length 9 passes and 10 fails.
        if (!ok || offset > bytes.size() || bytes.size() - offset <= length) {
            ok = false;
            return {};
        }
        return std::string(reinterpret_cast<const char*>(bytes.data()) + offset, length);
    }
};

}  // namespace

bool MessageCatalog::load(const std::vector<uint8_t>& bytes, std::string_view what) {
    clear();
    if (bytes.size() < 28) {
        Log::print("message catalogue %.*s: not a catalogue (%zu bytes)", int(what.size()), what.data(), bytes.size());
        return false;
    }
    Reader r{bytes, false};
    if (r.word(0) != kMagic) {
        r.swap = true;
        if (r.word(0) != kMagic) {
            Log::print("message catalogue %.*s: not a catalogue", int(what.size()), what.data());
            return false;
        }
    }
    const uint32_t revision = r.word(4), count = r.word(8), originals = r.word(12), translations = r.word(16);
    // The upper 16 bits of the revision may be 0 or 1. Each message takes 8 bytes in both tables,
    // so 1600 bytes hold at most 100; this bounds the loop.
    if ((revision >> 16) > 1 || count > bytes.size() / 16) {
        Log::print("message catalogue %.*s: unknown revision or damaged header", int(what.size()), what.data());
        return false;
    }
    std::unordered_map<std::string, std::string> table;
    for (uint32_t i = 0; i < count && r.ok; ++i) {
        std::string source = r.text(originals, i);
        std::string translation = r.text(translations, i);
        if (source.empty()) continue;  // the header entry
        // A plural entry holds "singular\0plural" and its forms "form0\0form1...": keep the first.
        source = source.substr(0, source.find('\0'));
        translation = translation.substr(0, translation.find('\0'));
        // An empty translation is not stored, so its lookup falls back to the source.
        if (!translation.empty()) table[source] = translation;
    }
    if (!r.ok) {
        Log::print("message catalogue %.*s: a table points outside the file", int(what.size()), what.data());
        return false;
    }
    table_ = std::move(table);
    return true;
}

bool MessageCatalog::loadFile(std::string_view path) {
    if (!Files::exists(path)) {
        clear();
        Log::print("message catalogue %.*s: missing", int(path.size()), path.data());
        return false;
    }
    return load(Files::readBytes(path), path);
}

void MessageCatalog::clear() {
    table_.clear();
}

// The result refers to either source or a table entry: it must not outlive source, nor the next
// load or clear. A miss with a context is not retried without it.
const std::string& MessageCatalog::translate(const std::string& source, std::string_view context) const {
    if (table_.empty()) return source;
    const std::string* key = &source;
    if (!context.empty()) {
        key_.assign(context.data(), context.size());
        key_ += '\x04';
        key_ += source;
        key = &key_;
    }
    auto it = table_.find(*key);
    return it == table_.end() ? source : it->second;
}

}  // namespace eng
