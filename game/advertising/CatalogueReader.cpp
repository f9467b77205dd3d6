#include "advertising/CatalogueReader.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/base/EventStream.h"  // eng::Json

namespace {

using Json = eng::Json;

// Depths: 1 inside the root object, 2 inside the "ads" array, 3 inside one of its elements.
class Reader : public nlohmann::json_sax<Json> {
  public:
    Reader(int maxElements, const CatalogueReader::Filter& keep) : max_(maxElements), keep_(keep) {}

    CatalogueReader::Result result;
    std::string error;

    bool null() override { return scalar(Kind::Other); }
    bool boolean(bool) override { return scalar(Kind::Other); }
    bool number_integer(number_integer_t v) override {
        number_ = v;
        return scalar(Kind::Number);
    }
    bool number_unsigned(number_unsigned_t v) override {
        // Out of the range of a signed 64-bit number: the default, as for a document read whole.
        number_ = v > uint64_t(std::numeric_limits<int64_t>::max()) ? 0 : int64_t(v);
        return scalar(Kind::Number);
    }
    bool number_float(number_float_t v, const string_t&) override {
        number_ = std::isfinite(v) && std::fabs(v) < 9.2e18 ? int64_t(v) : 0;
        return scalar(Kind::Number);
    }
    bool string(string_t& v) override {
        if (depth_ == 3 && reading_ && (key_ == Key::Name || key_ == Key::Url)) text_ = std::move(v);
        return scalar(Kind::String);
    }
    bool binary(binary_t&) override { return scalar(Kind::Other); }

    bool start_object(std::size_t) override { return open(true); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_array() override { return close(); }

    bool key(string_t& k) override {
        if (depth_ == 1) {
            adsKey_ = k == "ads";
        } else if (depth_ == 3) {
            key_ = k == "id_unit"     ? Key::Id
                   : k == "name_unit" ? Key::Name
                   : k == "url_image" ? Key::Url
                                      : Key::None;
        }
        return true;
    }

    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        error = "at byte " + std::to_string(position) + ": " + ex.what();
        return false;
    }

  private:
    enum class Kind { Number, String, Other, Container };
    enum class Key { None, Id, Name, Url };

    // A value at the depth of an element's members (3) sets that member; an element that is not
    // an object (a value at depth 2) is an element with every field at its default.
    bool scalar(Kind kind) {
        if (depth_ == 1 && adsKey_) startAds(false);
        if (depth_ == 2 && inAds_) element(false);
        if (depth_ == 3 && reading_) member(kind);
        return true;
    }
    bool open(bool object) {
        if (depth_ == 1 && adsKey_) startAds(!object);
        if (depth_ == 2 && inAds_) element(object);
        if (depth_ == 3 && reading_) member(Kind::Container);
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        if (depth_ == 2 && reading_) {
            reading_ = false;
            if (keep_(unit_.ad.nameUnit)) result.units.push_back(std::move(unit_));
        }
        if (depth_ == 1) inAds_ = false;
        return true;
    }

    // A later "ads" member replaces an earlier one.
    void startAds(bool isArray) {
        adsKey_ = false;
        result.units.clear();
        result.elements = 0;
        inAds_ = isArray;
    }
    void element(bool object) {
        const bool read = result.elements < max_;
        ++result.elements;
        if (!read) return;
        unit_ = CatalogueReader::Unit();
        if (object) {
            reading_ = true;
            key_ = Key::None;
        } else if (keep_(unit_.ad.nameUnit)) {
            result.units.push_back(unit_);
        }
    }
    void member(Kind kind) {
        switch (key_) {
            case Key::Id:
                unit_.ad.idUnit = kind == Kind::Number ? static_cast<int32_t>(number_) : 0;
                break;
            case Key::Name:
                unit_.ad.nameUnit = kind == Kind::String ? std::move(text_) : std::string();
                break;
            case Key::Url:
                unit_.hasPicture = true;
                unit_.ad.urlImage = kind == Kind::String ? std::move(text_) : std::string();
                break;
            case Key::None:
                break;
        }
        key_ = Key::None;
        text_.clear();
    }

    const int max_;
    const CatalogueReader::Filter& keep_;
    int depth_ = 0;
    bool adsKey_ = false;   // the member being read at depth 1 is "ads"
    bool inAds_ = false;    // inside the "ads" array
    bool reading_ = false;  // inside an element that is read
    Key key_ = Key::None;
    int64_t number_ = 0;
    std::string text_;
    CatalogueReader::Unit unit_;
};

}  // namespace

CatalogueReader::Result CatalogueReader::read(std::string_view text, int maxElements, const Filter& keep) {
    // As for a document read whole: a NUL byte is never valid JSON, and the parser would take it
    // for the end of the text.
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
        Result r;
        r.error = "at byte " + std::to_string(nul + 1) + ": NUL byte in the text";
        return r;
    }
    Reader reader(maxElements, keep);
    const bool ok = Json::sax_parse(text.begin(), text.end(), &reader, nlohmann::detail::input_format_t::json,
                                    /*strict=*/true);
    Result r = std::move(reader.result);
    r.ok = ok;
    if (!ok) {
        r.units.clear();
        r.error = reader.error.empty() ? "invalid JSON" : reader.error;
    }
    return r;
}
