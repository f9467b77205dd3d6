/*
 * Measures lines of text with FreeType, and with HarfBuzz where KB_HAVE_HARFBUZZ is defined, and
 * chooses the font file to measure with. Everything passes through face(), which keeps opened
 * faces and lasting failures in one process-wide State, keyed by path. A face holds one size at a
 * time and is shared, so both measuring methods set the size before they read anything from it.
 * Where no face or size can be had they return estimates, so a layout still gets numbers to work
 * with.
 */
#include "engine/core/FontMetrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#ifdef KB_HAVE_HARFBUZZ
#include <hb-ft.h>
#include <hb.h>
#endif

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/core/AssetPaths.h"
#include "engine/core/TextScript.h"

namespace eng {
namespace {

struct State {
    FT_Library lib = nullptr;
    bool libFailed = false;
    std::map<std::string, FT_Face> faces;
#ifdef KB_HAVE_HARFBUZZ
    std::map<FT_Face, hb_font_t*> shapers;
#endif
    std::map<std::string, std::string> failed;  // file -> why
    std::string systemFont;
    bool systemSearched = false;
    ~State() {
        // Faces belong to the library, so they must go before FT_Done_FreeType, which destroys
        // whatever faces it still holds.
        clear();
        if (lib) FT_Done_FreeType(lib);
    }
    void clear() {
#ifdef KB_HAVE_HARFBUZZ
        for (auto& [f, h] : shapers) hb_font_destroy(h);
        shapers.clear();
#endif
        for (auto& [p, f] : faces) FT_Done_Face(f);
        faces.clear();
    }
};

State& st() {
    static State s;
    return s;
}

FT_Face face(const std::string& file) {
    State& s = st();
    if (file.empty()) return nullptr;
    if (auto it = s.faces.find(file); it != s.faces.end()) return it->second;
    // A recorded failure is final until reset(): a font file that appears later is not noticed
    // before then.
    if (s.failed.count(file)) return nullptr;
    if (!s.lib && !s.libFailed && FT_Init_FreeType(&s.lib) != 0) {
        s.libFailed = true;
        Log::line("FontMetrics: FreeType failed to start");
    }
    // Opened here first, so that a missing file, a folder and a process out of descriptors are
    // told apart from a file that is not a font (FreeType says "cannot open" for all of them).
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == EMFILE || error == ENFILE) return nullptr;  // passing: tried again next time
        s.failed[file] = error == ENOENT ? "not found" : std::string("cannot be opened: ") + std::strerror(error);
        return nullptr;
    }
    struct stat info {};
    const bool folder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    ::close(fd);
    if (folder) {
        s.failed[file] = "a folder, not a font file";
        return nullptr;
    }
    FT_Face f = nullptr;
    const FT_Error rc = s.lib ? FT_New_Face(s.lib, file.c_str(), 0, &f) : FT_Err_Invalid_Library_Handle;
    if (rc != 0) {
        if (rc == FT_Err_Cannot_Open_Resource) return nullptr;  // the descriptors ran out in between
        s.failed[file] = rc == FT_Err_Unknown_File_Format ? "not a font file"
                                                          : "cannot be read as a font (FreeType error " + std::to_string(rc) + ")";
        return nullptr;
    }
    s.faces[file] = f;
    return f;
}

bool setSize(FT_Face f, float size) {
    // At 72 dpi a point is a pixel, and the size is in 1/64 units: 30 becomes 1920, or 30 pixels
    // per em. The 0 width means the same as the height.
    return FT_Set_Char_Size(f, 0, FT_F26Dot6(size * 64), 72, 72) == 0;
}

}  // namespace

std::string FontMetrics::systemFont() {
    State& s = st();
    if (!s.systemSearched) {
        // Set before the search, so that a search that finds nothing is not repeated, or logged
        // again, until reset().
        s.systemSearched = true;
        static const char* kCandidates[] = {
            "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
            "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
            "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
            "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
        };
        for (const char* c : kCandidates)
            if (face(c)) {
                s.systemFont = c;
                break;
            }
        if (s.systemFont.empty()) Log::line("FontMetrics: no system font found; text sizes are estimates");
    }
    return s.systemFont;
}

// An empty answer means the font can be used.
std::string FontMetrics::whyNot(const std::string& file) {
    if (face(file)) return {};
    auto it = st().failed.find(file);
    if (it != st().failed.end()) return it->second;
    // face() records no reason for an empty name or for running out of descriptors, so a named
    // file that gets here is reported as the latter.
    return file.empty() ? "no file named" : "cannot be opened: " + std::string(std::strerror(EMFILE));
}

std::string FontMetrics::pick(const std::string& font) {
    if (!font.empty()) {
        const std::string resolved = AssetPaths::resolve(font);
        if (face(resolved)) return resolved;
        // A relative name that failed once resolved is tried as given, against the working
        // directory.
        if (font[0] != '/' && face(font)) return font;
    }
    return systemFont();
}

float FontMetrics::lineWidth(const std::string& fontFile, float size, const std::string& text) {
    FT_Face f = face(fontFile);
    // The estimate counts bytes, not characters: 10 ASCII letters at size 20 give 110, and a
    // three-byte character counts three times.
    if (!f || !setSize(f, size)) return float(text.size()) * size * 0.55f;
#ifdef KB_HAVE_HARFBUZZ
    // Shaped as the text cache draws it: in the line's script and direction.
    hb_font_t*& shaper = st().shapers[f];
    if (!shaper) shaper = hb_ft_font_create_referenced(f);
    // The shaper outlives changes of size on its face; without this call it would go on using the
    // scale of an earlier measurement.
    hb_ft_font_changed(shaper);
    hb_ft_font_set_load_flags(shaper, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING);
    const TextScript script = TextScript::of(text);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.data(), int(text.size()), 0, int(text.size()));
    hb_buffer_set_direction(buffer, script.rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, hb_script_from_string(script.tag, -1));
    // Fills in only properties still unset, such as the language; the direction and script set
    // above stand.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(shaper, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    long shaped = 0;
    for (unsigned k = 0; k < count; ++k) shaped += positions[k].x_advance;
    hb_buffer_destroy(buffer);
    return float(shaped) / 64.0f;
#else
    const bool kerning = FT_HAS_KERNING(f);
    FT_UInt prev = 0;
    long width = 0;
    // nextCodePoint() moves i forward, so the loop has no step of its own.
    for (size_t i = 0; i < text.size();) {
        const uint32_t cp = TextScript::nextCodePoint(text, i);
        const FT_UInt glyph = FT_Get_Char_Index(f, cp);
        // Glyph 0 stands for a missing character, and prev is also 0 at the start: neither is
        // kerned, though a missing glyph's advance still counts.
        if (kerning && prev && glyph) {
            FT_Vector k;
            if (FT_Get_Kerning(f, prev, glyph, FT_KERNING_DEFAULT, &k) == 0) width += k.x;
        }
        if (FT_Load_Glyph(f, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) == 0)
            width += f->glyph->advance.x;
        prev = glyph;
    }
    return float(width) / 64.0f;
#endif
}

float FontMetrics::lineHeight(const std::string& fontFile, float size) {
    FT_Face f = face(fontFile);
    if (!f || !setSize(f, size)) return size * 1.2f;
    return float(f->size->metrics.height) / 64.0f;
}

// Closes the cached faces, so an FT_Face obtained earlier must not be used afterwards. The library
// stays open, and a failed FreeType start stays failed.
void FontMetrics::reset() {
    State& s = st();
    s.clear();
    s.failed.clear();
    s.systemFont.clear();
    s.systemSearched = false;
}

}  // namespace eng
