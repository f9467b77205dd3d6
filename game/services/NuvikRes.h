#pragma once
// Turns a short asset name into a file under the resource root and the file into a node:
// pictures, three-picture buttons with an automatic pressed look, text labels, texture packs,
// 3D models and meshes, particle textures, and a pool of preloaded skeleton data. Also prepares
// the resource tree from the disguised archive on a worker thread (unzipResources).
//
// Path rules: R = respath (no separator added), F = "" or "sd_res/"/"hd_res/" when
// USING_DOUBLE_RESOURCES, by the device capability code asked anew for every path.
//   picture, mode 0:  plain ? R+F+name : R+F+"gfx/"+name
//   picture, mode 1:  plain ? R+F+name : frame `name` of the frame cache
//   picture, other:   plain ? R+F+name : nothing
// A file picture is first sought in the language's folder (PictureLanguage): under English,
// R+F+"gfx/en/"+name for a picture the asset tree lists as having an English form.
// Every file picture made by createSprite is checked first: a missing file logs "HILANG <path>"
// and stores false under the plain setting "assetLoaded", then the engine is asked anyway.
//
// Everything here runs on the main thread except unzipFile, which the worker runs; the three
// unz* counters are the only state the worker shares (atomics, release/acquire).
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/DrawList.h"  // eng::HAlign, eng::VAlign
#include "engine/core/Rect.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"

namespace eng {
class Node;
class Sprite;
class SpriteFrame;
class ImageButton;
class Label;
class ParticleEmitter;
}  // namespace eng

struct FontConfig;
class ModelNode;
class ModelMesh;
class SkeletonData;
class SkeletonAttachmentLoader;
class SkeletonAtlas;
class SkeletonNode;

class NuvikRes {
  public:
    using ButtonCallback = std::function<void(eng::Node* sender)>;

    // One pool entry; the three objects are owned by the entry and disposed by the unloads in
    // the order skeleton data, attachment loader, atlas.
    struct preloadedSkeletonData {
        std::string name;  // key: "spine/" + base name, no extension
        SkeletonData* skeletonData = nullptr;
        SkeletonAttachmentLoader* attachmentLoader = nullptr;
        SkeletonAtlas* atlas = nullptr;
    };

    static std::string respath;
    static int32_t mode;
    static bool USING_DOUBLE_RESOURCES;
    static std::vector<preloadedSkeletonData> preloadPool;

    // Unpacking progress, written by the worker only.
    static std::atomic<bool> unzDone;
    static std::atomic<int32_t> unzTotal;
    static std::atomic<int32_t> unzProcessed;

    // --- resource root
    // Reads the stored "resourcespath" while respath is 4 characters or shorter.
    static std::string getResourcesPath();

    // --- pictures
    static eng::Sprite* createSprite(const std::string& name, bool plainPath);
    // The file a picture name stands for (the resolution folder, the language's own version).
    static std::string picturePath(const std::string& name, bool plainPath);
    // Loads pictures (names as createSprite takes them) into the texture cache ahead of a scene
    // that shows them all in its first frame: they decode on the workers meanwhile, and that
    // frame only uploads them. Pictures already cached are left as they are.
    static void preparePictures(const std::vector<std::string>& names);
    static void initSprite(eng::Sprite* image, const std::string& name, bool plainPath);
    static eng::SpriteFrame* getSpriteFrameWithAdditionalRect(const std::string& name, eng::Rect rect);
    // The folder part: text before the last "/" or "\\", or the whole text without either.
    static std::string basename(const std::string& path);

    // --- buttons (plainPath: any non-zero value means true)
    static eng::ImageButton* createButton(const std::string& name, const std::string& disabledName,
                                          ButtonCallback callback, int pressAlign, int plainPath,
                                          bool dimNormal);
    static eng::ImageButton* createButton(const std::string& name, ButtonCallback callback, int pressAlign,
                                          int plainPath);
    static eng::ImageButton* createButton(const std::string& name, int pressAlign, int plainPath);
    static eng::ImageButton* createButton(const std::string& normalName, const std::string& selectedName,
                                          const std::string& disabledName, ButtonCallback callback,
                                          int pressAlign, int plainPath);
    static void initButton(eng::ImageButton* item, const std::string& name, ButtonCallback callback,
                           int pressAlign, int plainPath);
    static void initButton(eng::ImageButton* item, const std::string& name, const std::string& disabledName,
                           ButtonCallback callback, int pressAlign, int plainPath, bool dimNormal);
    // Where a picture shrunk to 0.9 sits inside a button of its own unscaled size.
    static eng::Vec2 getButtonPosition(eng::Node* image, int pressAlign);
    static eng::Vec2 getButtonPosition(eng::Size size, int pressAlign);

    // --- text labels (font path prefixed with R). A label given a box shrinks a text that would
    // overflow it, down to kMinFontShare of its font size (Label::setShrinkToFit): our font is
    // wider than the one the boxes were measured for, and a cut-off question cannot be read.
    static constexpr float kMinFontShare = 0.6f;
    static eng::Label* createLabelTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                      eng::Size dimensions = {}, eng::HAlign h = eng::HAlign::Left,
                                      eng::VAlign v = eng::VAlign::Top);
    static eng::Label* createLabelTTF(const FontConfig& config, const std::string& text,
                                      eng::HAlign h = eng::HAlign::Left, int maxLineWidth = 0);
    static eng::Label* createLabelSystemFont(const std::string& text, const std::string& fontName,
                                             float fontSize, eng::Size dimensions = {},
                                             eng::HAlign h = eng::HAlign::Left,
                                             eng::VAlign v = eng::VAlign::Top);

    // --- texture packs (mode 1 only): R+F+"tpack/"+name + ".plist" / ".png"
    static void loadTexturePack(const std::string& name);
    static void unloadTexturePack(const std::string& name);

    // --- 3D models, meshes, particles
    static ModelNode* createSprite3D(const std::string& name, bool skipFolder);
    static void initSprite3D(ModelNode* model, const std::string& name, bool flag);
    static void setSprite3DTexture(ModelNode* model, const std::string& name);
    static void setMeshTexture(ModelMesh* mesh, const std::string& name);
    static void setParticleTexture(eng::ParticleEmitter* particles, const std::string& name, bool plainPath);

    // --- skeletons (names with or without "spine/" and ".json"/".atlas")
    static SkeletonData* preloadSkeletonData(const std::string& dataName, const std::string& atlasName,
                                             float scale);
    static SkeletonData* preloadSkeletonData(const std::string& name, float scale);
    static SkeletonData* getPreloadedSkeletonDataByName(const std::string& name);
    // atlasName "samadenganjson": the atlas has the skeleton's own base name.
    static SkeletonNode* createSkeletonByDataName(const std::string& name, float scale,
                                                  const std::string& atlasName = "samadenganjson");
    static void initSkeletonByDataName(SkeletonNode* node, const std::string& name, float scale,
                                       const std::string& atlasName = "samadenganjson");
    static void unloadSkeletonData(SkeletonData* skeletonData);
    static void unloadSkeletonDataByName(const std::string& name);
    static void unloadAllSkeletonData();

    // --- resource archive
    // Restores the archive into the writable folder and extracts it on a detached worker.
    static void unzipResources();
    // Extracts every entry into the folder holding zipPath. Entries whose name would land
    // outside that folder (absolute, "..", drive or backslash tricks) or that are symbolic
    // links fail the extraction before anything of them is written.
    static bool unzipFile(const std::string& zipPath, bool deleteAfter, const std::string& password);
    static std::string getUnzipProgress();
    static bool getUnzIsDone();

    // Back to the initial values; disposes the pool (tests).
    static void reset();

  private:
    friend class NuvikResTestAccess;
    static std::string _setSpineDirIfNotExist(const std::string& name);
    static std::string _removeSpExtensionIfExist(const std::string& name);
    static void _unloadSkeletonData(preloadedSkeletonData& entry);
    static std::string skeletonKey(const std::string& name);
    static std::string resolutionFolder();
    static void reportMissing(const std::string& path);
};
