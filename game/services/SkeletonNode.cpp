/*
 * Builds the setup-pose pictures of a skeleton whose data is either borrowed or read from files
 * and owned. Both init functions remove the old pictures, drop what the node owned, set data_ and
 * call buildSetupPose, so a node can be initialised again. That step first composes the bone
 * transforms from parent to child, then adds a sprite for each slot with a drawable attachment.
 */
#include "services/SkeletonNode.h"

#include <cmath>

#include "engine/core/Create.h"
#include "engine/core/Sprite.h"
#include "engine/core/SpriteFrame.h"
#include "services/SkeletonJson.h"

namespace {

constexpr float kDegrees = 3.14159265358979f / 180.f;

// The columns are the rotated x and y axes, scaled by sx and sy. At 90 degrees with scales 2 and 3
// the x axis becomes (0, 2) and the y axis (-3, 0).
SkeletonNode::BoneTransform local(float x, float y, float rotation, float sx, float sy) {
    const float r = rotation * kDegrees;
    return {std::cos(r) * sx, -std::sin(r) * sy, std::sin(r) * sx, std::cos(r) * sy, x, y};
}

// Applies l first and p second, so the child's offset is measured along the parent's axes;
// swapping the arguments gives a different result.
SkeletonNode::BoneTransform multiply(const SkeletonNode::BoneTransform& p,
                                     const SkeletonNode::BoneTransform& l) {
    return {p.a * l.a + p.b * l.c, p.a * l.b + p.b * l.d,       p.c * l.a + p.d * l.c,
            p.c * l.b + p.d * l.d, p.a * l.x + p.b * l.y + p.x, p.c * l.x + p.d * l.y + p.y};
}

}  // namespace

SkeletonNode::SkeletonNode() = default;
SkeletonNode::~SkeletonNode() = default;

SkeletonNode* SkeletonNode::createWithData(SkeletonData* data) {
    auto* node = eng::make<SkeletonNode>();
    node->initWithData(data);
    return node;
}

SkeletonNode* SkeletonNode::createWithFile(const std::string& jsonPath, const std::string& atlasPath,
                                           float scale) {
    auto* node = eng::make<SkeletonNode>();
    node->initWithFile(jsonPath, atlasPath, scale);
    return node;
}

void SkeletonNode::dropOwned() {
    // Data before loader before atlas: each refers to the next.
    ownedData_.reset();
    ownedLoader_.reset();
    ownedAtlas_.reset();
}

void SkeletonNode::initWithData(SkeletonData* data) {
    // Pictures first: they hold textures of the atlas about to go.
    for (eng::Node* part : parts_) removeChild(part, true);
    parts_.clear();
    dropOwned();
    data_ = data;
    buildSetupPose();
}

bool SkeletonNode::initWithFile(const std::string& jsonPath, const std::string& atlasPath, float scale) {
    for (eng::Node* part : parts_) removeChild(part, true);
    parts_.clear();
    dropOwned();
    // data_ may have pointed at the skeleton just freed, and buildSetupPose reads it on the
    // failure paths below.
    data_ = nullptr;
    ownedAtlas_ = SkeletonAtlas::readFile(atlasPath);
    if (!ownedAtlas_) {
        buildSetupPose();
        return false;
    }
    ownedLoader_ = std::make_unique<SkeletonAttachmentLoader>(ownedAtlas_.get());
    SkeletonJson reader(ownedLoader_.get());
    reader.setScale(scale);
    ownedData_ = reader.readSkeletonDataFile(jsonPath);
    if (!ownedData_) {
        dropOwned();
        buildSetupPose();
        return false;
    }
    data_ = ownedData_.get();
    buildSetupPose();
    return true;
}

void SkeletonNode::buildSetupPose() {
    bones_.clear();
    if (!data_) return;
    for (const SkeletonData::Bone& bone : data_->bones) {
        const BoneTransform l = local(bone.x, bone.y, bone.rotation, bone.scaleX, bone.scaleY);
        // Parents come first in the data, so the parent's finished transform is already in bones_
        // and one pass is enough.
        bones_.push_back(bone.parent < 0 ? l : multiply(bones_[size_t(bone.parent)], l));
    }
    int z = 0;
    for (const SkeletonData::Slot& slot : data_->slots) {
        // Slots that show nothing are counted too, so z follows the slot's position: with the
        // second slot empty, the first and third get 1 and 3.
        ++z;
        if (slot.attachment.empty()) continue;
        const SkeletonData::Attachment* att = data_->findAttachment(slot.name, slot.attachment);
        if (!att || !att->region) continue;
        const SkeletonAtlas::Region& region = *att->region;
        // Width and height are divisors below, so an empty region must be skipped here.
        if (region.width <= 0 || region.height <= 0 || !att->texture) continue;
        // The picture's own space: the region as stored, stretched to the attachment's size and
        // turned upright when the atlas stores it rotated (its axes are then swapped).
        const float stretchX = att->scaleX * att->width / float(region.width);
        const float stretchY = att->scaleY * att->height / float(region.height);
        // A rotated region of 40 x 20 lies in the texture as 20 x 40, so the picture's x axis runs
        // along the region's height. It therefore takes stretchY, and the extra 90 degrees turn it
        // upright.
        const BoneTransform m =
            multiply(bones_[size_t(slot.bone)],
                     region.rotated ? local(att->x, att->y, att->rotation + 90.f, stretchY, stretchX)
                                    : local(att->x, att->y, att->rotation, stretchX, stretchY));
        eng::Texture* texture = att->texture;
        eng::Sprite* picture = eng::Sprite::createWithFrame(eng::SpriteFrame::create(texture, region.rect));
        if (!picture) continue;
        // Splits the matrix into the rotation and scales a sprite takes. The x axis gives sx and
        // the angle, and the determinant divided by sx gives sy, which is negative for a mirrored
        // picture. With a=0, b=-3, c=2, d=0 this yields sx 2, 90 degrees and sy 6 / 2 = 3.
        const float sx = std::hypot(m.a, m.c);
        const float angle = std::atan2(m.c, m.a);
        const float sy = sx > 0 ? (m.a * m.d - m.b * m.c) / sx : 0;
        picture->setPosition(m.x, m.y);
        picture->setRotation(-angle / kDegrees);  // the engine turns clockwise
        picture->setScale(sx, sy);
        addChild(picture, z);
        parts_.push_back(picture);
    }
}
