#pragma once
// What a skeleton file describes, in setup pose: bones (parents before children), slots in
// drawing order, and the default skin's region attachments. Lengths and positions are already
// multiplied by the scale the reader was given.
#include <string>
#include <vector>

#include "services/SkeletonAtlas.h"

class SkeletonData {
  public:
    struct Bone {
        std::string name;
        int parent = -1;
        float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    };
    struct Slot {
        std::string name;
        int bone = 0;
        std::string attachment;  // "" = nothing shown in the setup pose
    };
    struct Attachment {
        std::string slot, name, path;
        float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
        // From the attachment loader; both live in the atlas, which outlives the data.
        const SkeletonAtlas::Region* region = nullptr;
        eng::Texture* texture = nullptr;
    };

    std::vector<Bone> bones;
    std::vector<Slot> slots;
    std::vector<Attachment> attachments;
    float width = 0, height = 0;

    int findBone(const std::string& name) const;
    const Attachment* findAttachment(const std::string& slot, const std::string& name) const;
};
