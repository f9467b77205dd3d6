/*
 * Linear searches by name; the first match wins, and a miss gives -1 or nullptr.
 */
#include "services/SkeletonData.h"

int SkeletonData::findBone(const std::string& name) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return int(i);
    return -1;
}

const SkeletonData::Attachment* SkeletonData::findAttachment(const std::string& slot,
                                                             const std::string& name) const {
    for (const Attachment& a : attachments)
        if (a.slot == slot && a.name == name) return &a;
    // A pointer returned above refers into the vector, so adding attachments later can invalidate
    // it.
    return nullptr;
}
