#pragma once
// Reads a skeleton's JSON file into SkeletonData at a scale: bones, slots and the default
// skin (either as an object of skins by name or as a list of named skins), resolving every
// region attachment through the attachment loader.
#include <memory>
#include <string>

#include "services/SkeletonAttachmentLoader.h"
#include "services/SkeletonData.h"

class SkeletonJson {
  public:
    explicit SkeletonJson(const SkeletonAttachmentLoader* loader) : loader_(loader) {}
    void setScale(float scale) { scale_ = scale; }
    float scale() const { return scale_; }

    // nullptr (one log line, error() tells why) when the file is missing or malformed.
    std::unique_ptr<SkeletonData> readSkeletonDataFile(const std::string& path);
    std::unique_ptr<SkeletonData> readSkeletonData(const std::string& json);
    const std::string& error() const { return error_; }

  private:
    const SkeletonAttachmentLoader* loader_;
    float scale_ = 1;
    std::string error_;
};
