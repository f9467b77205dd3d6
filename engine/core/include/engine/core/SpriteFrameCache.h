#pragma once
// Sprite frames by name, filled one by one or from a frame sheet (XML property list with a
// "frames" dictionary whose entries have a "frame" rectangle "{{x,y},{w,h}}"), read with pugixml.
#include <string>
#include <vector>

namespace eng {

class SpriteFrame;

class SpriteFrameCache {
  public:
    static void add(const std::string& name, SpriteFrame* frame);
    // Adds the frames of `sheetFile` cut from `texturePath`; false when either fails to load.
    static bool addSheet(const std::string& sheetFile, const std::string& texturePath);
    static bool hasSheet(const std::string& sheetFile);
    // The frame names a loaded sheet added, in the sheet's order.
    static std::vector<std::string> sheetFrames(const std::string& sheetFile);
    static void removeSheet(const std::string& sheetFile);
    static SpriteFrame* find(const std::string& name);
    static void remove(const std::string& name);
    static int count();
    static void reset();
};

}  // namespace eng
