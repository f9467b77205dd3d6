#pragma once
// Draws a skeleton in its setup pose: one picture per slot that shows a region attachment,
// placed by the bone chain. The node either borrows its data (from the pool of preloaded
// skeletons, which outlives it) or owns the data, loader and atlas it read itself.
#include <memory>
#include <string>

#include "engine/core/Node.h"
#include "services/SkeletonAtlas.h"
#include "services/SkeletonAttachmentLoader.h"
#include "services/SkeletonData.h"

class SkeletonNode : public eng::Node {
  public:
    SkeletonNode();
    ~SkeletonNode() override;

    // On borrowed data.
    static SkeletonNode* createWithData(SkeletonData* data);
    // Reads both files at `scale`; the node owns what it read. A node without data (files
    // missing) is still returned, empty, as the engine does for a missing picture.
    static SkeletonNode* createWithFile(const std::string& jsonPath, const std::string& atlasPath,
                                        float scale);

    void initWithData(SkeletonData* data);
    bool initWithFile(const std::string& jsonPath, const std::string& atlasPath, float scale);

    SkeletonData* data() const { return data_; }
    bool ownsData() const { return ownedData_ != nullptr; }
    // World transform of each bone in setup pose, in the node's space: a b c d x y.
    struct BoneTransform {
        float a = 1, b = 0, c = 0, d = 1, x = 0, y = 0;
    };
    const std::vector<BoneTransform>& boneTransforms() const { return bones_; }
    // The pictures of the setup pose, in slot order.
    const std::vector<eng::Node*>& parts() const { return parts_; }

  private:
    void dropOwned();
    void buildSetupPose();

    SkeletonData* data_ = nullptr;
    std::unique_ptr<SkeletonData> ownedData_;
    std::unique_ptr<SkeletonAttachmentLoader> ownedLoader_;
    std::unique_ptr<SkeletonAtlas> ownedAtlas_;
    std::vector<BoneTransform> bones_;
    std::vector<eng::Node*> parts_;
};
