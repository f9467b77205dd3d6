#pragma once
// Reads a catalogue document without building it in memory: one pass over the text keeps the
// fields of the root's "ads" elements that a filter lets through, among the first
// `maxElements` elements, and skips everything else as it goes. The document must still be
// valid JSON as a whole (a fault anywhere refuses it), and a member named twice counts as the
// last one, as for a document read whole. Any thread: it touches nothing but its arguments.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "advertising/NuvikCrossAds.h"

class CatalogueReader {
  public:
    struct Unit {
        NuvikCrossAds::AdsStruct ad;
        bool hasPicture = false;  // the element has a "url_image" member (of any type)
    };
    struct Result {
        bool ok = false;
        std::string error;        // where and why, when !ok
        std::vector<Unit> units;  // in document order
        int elements = 0;         // elements of "ads", also those not read or not kept
    };
    using Filter = std::function<bool(const std::string& unitName)>;

    static Result read(std::string_view text, int maxElements, const Filter& keep);
};
