#pragma once
// Sprite frames by name, filled one by one or from a frame sheet (XML property list with a
// "frames" dictionary whose entries have a "frame" rectangle "{{x,y},{w,h}}").
#include <string>

namespace eng {

class SpriteFrame;

class SpriteFrameCache {
  public:
    static void add(const std::string& name, SpriteFrame* frame);
    // Adds the frames of `sheetFile` cut from `texturePath`; false when either fails to load.
    static bool addSheet(const std::string& sheetFile, const std::string& texturePath);
    static bool hasSheet(const std::string& sheetFile);
    static void removeSheet(const std::string& sheetFile);
    static SpriteFrame* find(const std::string& name);
    static void remove(const std::string& name);
    static int count();
    static void reset();
};

}  // namespace eng
