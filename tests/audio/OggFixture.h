#pragma once
// Sound files made for a test: OGG Vorbis tones written by sox into a private temporary folder.
#include <string>

namespace testing_audio {

class OggFixture {
  public:
    OggFixture();
    ~OggFixture();
    // A mono tone of `seconds`, made once per name. Empty when sox failed.
    std::string tone(const std::string& name, double seconds);
    // A mono sine of `freq` Hz whose peak is `amplitude` (0..1) of full scale.
    std::string tone(const std::string& name, double seconds, double freq, double amplitude);
    // A file with the given bytes (corrupt inputs).
    std::string raw(const std::string& name, const std::string& bytes);
    const std::string& dir() const { return dir_; }

  private:
    std::string dir_;
};

}  // namespace testing_audio
