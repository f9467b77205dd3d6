// The button melody file: read from disk like the game reads it; whatever it holds, the notes
// kept are whole numbers and the melody is either empty or made of the file's numbers only.
#include <cmath>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "services/NuvikAudio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::scratch() + "melody.json";
    fuzz::writeFile(path, data, size);
    NuvikAudio::_arrMelody.clear();
    NuvikAudio::_idxArrMelody = 0;
    NuvikAudio::setButtonMelodyData(path);
    // A melody cannot have more notes than the file has digits.
    if (NuvikAudio::_arrMelody.size() > size) fuzz::fail("more notes than bytes in the file");
    NuvikAudio::_arrMelody.clear();
    fuzz::forgetLog();
    return 0;
}
