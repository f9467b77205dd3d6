#pragma once
// Text measurement with FreeType, shared by every backend. Faces are opened once per file.
#include <string>

namespace eng {

class FontMetrics {
  public:
    // The TrueType file to use for `font`: the resolved file when it opens, else the system
    // sans-serif font, else empty (then measurements are estimates).
    static std::string pick(const std::string& font);
    // Advance width of one line of UTF-8 text at a pixel size.
    static float lineWidth(const std::string& fontFile, float size, const std::string& text);
    // Distance between baselines.
    static float lineHeight(const std::string& fontFile, float size);
    static std::string systemFont();
    // Why `file` gives no face, in a few words ("not found", "a folder, not a font file", "not
    // a font file", "cannot be opened: Too many open files", ...); empty when it opens.
    static std::string whyNot(const std::string& file);
    static void reset();
};

}  // namespace eng
