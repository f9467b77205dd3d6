/*
 * Creates a private temporary folder, fills it on demand with sox tones or raw bytes, and removes
 * it with its contents when the object is destroyed.
 */
#include "OggFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace testing_audio {

OggFixture::OggFixture() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kb-audio-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, hence the writable data(). On failure dir_ is left
    // empty, which the destructor checks before deleting.
    char* made = mkdtemp(tmpl.data());
    dir_ = made ? made : "";
}

OggFixture::~OggFixture() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

std::string OggFixture::tone(const std::string& name, double seconds) {
    return tone(name, seconds, 440.0, 1.0);
}

std::string OggFixture::tone(const std::string& name, double seconds, double freq, double amplitude) {
    const std::string file = dir_ + "/" + name;
    // Matches by name alone: asking for the same name with another length or pitch returns the
    // first file unchanged.
    if (std::filesystem::exists(file)) return file;
    // Names come from the tests themselves; the folder is ours.
    const std::string cmd = "sox -q -n -r 22050 -c 1 '" + file + "' synth " + std::to_string(seconds) +
                            " sine " + std::to_string(freq) + " vol " + std::to_string(amplitude) +
                            " 2>/dev/null";
    if (std::system(cmd.c_str()) != 0 || !std::filesystem::exists(file)) return "";
    return file;
}

std::string OggFixture::raw(const std::string& name, const std::string& bytes) {
    const std::string file = dir_ + "/" + name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

}  // namespace testing_audio
