#pragma once
// Texture packs: a frame list (XML property list) plus its texture, read by the engine's frame
// cache, which cuts each frame out of the texture and keeps it under its name; unload() removes
// exactly the frames that pack added. Packs are known by their list path.
//
// Frames stored rotated in the texture are added unrotated with the rectangle they occupy
// (the frame cache has no rotation), and one line is logged per such pack.
#include <string>
#include <vector>

class TexturePackReader {
  public:
    // False (one log line) when the list cannot be read or parsed or the texture cannot be
    // loaded; frames read before a bad entry stay out (nothing is added then).
    static bool load(const std::string& listPath, const std::string& texturePath);
    static bool isLoaded(const std::string& listPath);
    static void unload(const std::string& listPath);
    // Frame names a loaded pack added, in list order.
    static std::vector<std::string> frameNames(const std::string& listPath);
    static void reset();  // forgets every pack (tests; the frame cache is reset separately)
};
