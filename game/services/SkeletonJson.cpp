/*
 * Turns skeleton JSON into SkeletonData in one pass: size, bones, slots, then the default skin's
 * region attachments. The order matters, because bones look up their parents and slots their bones
 * among what has already been read. A parse failure, an unknown parent or an unknown slot bone
 * fills error_ and gives nullptr, while a missing atlas region only leaves that attachment without
 * a picture. Lengths and positions are multiplied by scale_ here; rotations and scale factors are
 * kept as read.
 */
#include "services/SkeletonJson.h"

#include "engine/base/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/JsonReader.h"

using eng::Json;
using eng::JsonReader;

namespace {

float num(const Json& o, const char* key, float dflt) {
    return float(JsonReader::getDouble(o, key, dflt));
}

}  // namespace

std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonDataFile(const std::string& path) {
    if (!eng::Files::exists(path)) {
        error_ = "no file " + path;
        eng::Log::print("SkeletonJson: %s", error_.c_str());
        return nullptr;
    }
    auto data = readSkeletonData(eng::Files::readText(path));
    // readSkeletonData only fills error_, so its failure is logged here, where the path is known.
    if (!data) eng::Log::print("SkeletonJson: %s: %s", path.c_str(), error_.c_str());
    return data;
}

std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonData(const std::string& text) {
    // Without this, error() would still show an earlier failure after a successful read.
    error_.clear();
    const eng::JsonParseResult parsed = JsonReader::parse(text);
    if (!parsed.ok || !parsed.value.is_object()) {
        error_ = parsed.ok ? "not an object" : parsed.error;
        return nullptr;
    }
    const Json& root = parsed.value;
    auto data = std::make_unique<SkeletonData>();
    const Json& info = JsonReader::getObject(root, "skeleton");
    data->width = num(info, "width", 0) * scale_;
    data->height = num(info, "height", 0) * scale_;

    for (const Json& b : JsonReader::getArray(root, "bones")) {
        SkeletonData::Bone bone;
        bone.name = JsonReader::getString(b, "name");
        const std::string parent = JsonReader::getString(b, "parent");
        if (!parent.empty()) {
            // Only the bones read so far are searched, so a child listed before its parent is
            // rejected. SkeletonNode::buildSetupPose depends on that order when it indexes the
            // parent's transform.
            bone.parent = data->findBone(parent);
            if (bone.parent < 0) {
                error_ = "bone " + bone.name + " has an unknown parent " + parent;
                return nullptr;
            }
        }
        bone.length = num(b, "length", 0) * scale_;
        bone.x = num(b, "x", 0) * scale_;
        bone.y = num(b, "y", 0) * scale_;
        bone.rotation = num(b, "rotation", 0);
        bone.scaleX = num(b, "scaleX", 1);
        bone.scaleY = num(b, "scaleY", 1);
        data->bones.push_back(bone);
    }
    for (const Json& s : JsonReader::getArray(root, "slots")) {
        SkeletonData::Slot slot;
        slot.name = JsonReader::getString(s, "name");
        slot.bone = data->findBone(JsonReader::getString(s, "bone"));
        // A slot must not keep -1, since buildSetupPose uses slot.bone as an index without
        // checking it.
        if (slot.bone < 0) {
            error_ = "slot " + slot.name + " has an unknown bone";
            return nullptr;
        }
        slot.attachment = JsonReader::getString(s, "attachment");
        data->slots.push_back(slot);
    }

    // The default skin: {"skins": {"default": {...}}} or {"skins": [{"name": "default",
    // "attachments": {...}}]}.
    const Json* skin = nullptr;
    if (root.contains("skins")) {
        const Json& skins = root["skins"];
        // skin points into the parsed document, which lives until this function returns.
        if (skins.is_object() && skins.contains("default")) skin = &skins["default"];
        if (skins.is_array()) {
            // If several skins in the list are named default, the last one is used.
            for (const Json& s : skins)
                if (JsonReader::getString(s, "name") == "default")
                    skin = &JsonReader::getObject(s, "attachments");
        }
    }
    if (skin && skin->is_object()) {
        for (auto slotIt = skin->begin(); slotIt != skin->end(); ++slotIt) {
            if (!slotIt.value().is_object()) continue;
            for (auto it = slotIt.value().begin(); it != slotIt.value().end(); ++it) {
                const Json& a = it.value();
                const std::string type = JsonReader::getString(a, "type", "region");
                if (type != "region") continue;  // meshes and others are not drawn in setup pose here
                SkeletonData::Attachment att;
                att.slot = slotIt.key();
                att.name = it.key();
                // Without a path, the attachment's own key in the skin names the atlas region.
                att.path = JsonReader::getString(a, "path", att.name);
                att.x = num(a, "x", 0) * scale_;
                att.y = num(a, "y", 0) * scale_;
                att.rotation = num(a, "rotation", 0);
                att.scaleX = num(a, "scaleX", 1);
                att.scaleY = num(a, "scaleY", 1);
                // The default of 32 is scaled like a given size: at scale 0.5 an attachment
                // without a width is 16 wide.
                att.width = num(a, "width", 32) * scale_;
                att.height = num(a, "height", 32) * scale_;
                // An attachment whose region is not found is still stored, and buildSetupPose
                // skips it when drawing.
                att.region = loader_ ? loader_->regionFor(att.name, att.path) : nullptr;
                if (att.region) att.texture = loader_->textureFor(*att.region);
                data->attachments.push_back(att);
            }
        }
    }
    return data;
}
