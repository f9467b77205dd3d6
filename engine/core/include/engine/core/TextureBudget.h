#pragma once
// The decoded bytes of every texture alive, against a ceiling: a picture whose pixels would
// carry the total over it is not decoded (the load fails as for a bad file), so however many
// pictures a run is handed, their pixels stay within a known amount of memory. Textures made
// from memory are counted but never refused. Any thread may ask; textures are made and freed on
// the main thread.
#include <cstdint>

namespace eng {

class TextureBudget {
  public:
    static constexpr int64_t kDefaultLimit = int64_t(128) << 20;

    // Counts `bytes` when they fit under the limit; false (nothing counted) otherwise.
    static bool reserve(int64_t bytes);
    // Counts `bytes` whatever the limit.
    static void charge(int64_t bytes);
    static void release(int64_t bytes);

    static int64_t inUse();
    static int64_t limit();
    static void setLimit(int64_t bytes);
    // The default limit again (tests); what is in use stays, since live textures still hold it.
    static void reset();
};

}  // namespace eng
