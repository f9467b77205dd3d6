// NuvikRes: pictures, buttons, labels, texture packs and particle textures.
#include "services/NuvikRes.h"

#include "app/GlobalVar.h"
#include "engine/base/Log.h"
#include "engine/core/ImageButton.h"
#include "engine/core/Label.h"
#include "engine/core/ParticleEmitter.h"
#include "engine/core/Sprite.h"
#include "engine/core/SpriteFrame.h"
#include "engine/core/SpriteFrameCache.h"
#include "engine/core/TextureCache.h"
#include "engine/platform/Files.h"
#include "engine/platform/SettingsStore.h"
#include "services/FontConfig.h"
#include "services/PictureLanguage.h"
#include "services/TexturePackReader.h"

namespace {

// Asset names become engine objects here in two ways, chosen by the shared `mode`: 0 reads
// separate files under `respath`, 1 cuts frames out of loaded texture packs. A plain path
// overrides the mode and reads a file. Buttons and particles get their pictures through the same
// rules, and buttons then derive their pressed or disabled look by scaling and greying copies. In
// mode 1 a pack has to be loaded before its frames are asked for.
constexpr eng::Color3B kGrey{166, 166, 166};
constexpr float kPressedScale = 0.9f;

// Scaling alone would leave the picture at its old position, so it is also moved to the place
// `pressAlign` asks for. A null image is accepted because createSprite may return one.
void shrinkInPlace(eng::Sprite* image, int pressAlign) {
    if (!image) return;
    image->setColor(kGrey);
    image->setScale(kPressedScale);
    image->setPosition(NuvikRes::getButtonPosition(image, pressAlign));
}

void tint(eng::Sprite* image) {
    if (image) image->setColor(kGrey);
}

}  // namespace

std::string NuvikRes::resolutionFolder() {
    if (!USING_DOUBLE_RESOURCES) return {};
    // Code 1 selects the small set; every other code falls to "hd_res/".
    return GlobalVar::jniGetDeviceCapabilityCode() == 1 ? "sd_res/" : "hd_res/";
}

// The flag is only ever lowered here, so one missing file marks the whole run until other code
// sets it again.
void NuvikRes::reportMissing(const std::string& path) {
    eng::Log::print("HILANG %s", path.c_str());
    eng::SettingsStore::setBool("assetLoaded", false);
}

std::string NuvikRes::picturePath(const std::string& name, bool plainPath) {
    const std::string root = respath + resolutionFolder();
    // The resolver gets the root but its result is joined to it again, so it works in names
    // relative to the root. With respath "res/", code 1 and double resources on, "a.png" is looked
    // up as "gfx/a.png" under "res/sd_res/".
    return root + PictureLanguage::resolve(root, plainPath ? name : "gfx/" + name);
}

// Can return null: in a mode other than 0 and 1 without a plain path. The frame branch returns
// early, so the missing-file report covers files only.
eng::Sprite* NuvikRes::createSprite(const std::string& name, bool plainPath) {
    std::string file;
    if (plainPath || mode == 0) {
        file = picturePath(name, plainPath);
    } else if (mode == 1) {
        return eng::Sprite::createWithFrameName(name);
    } else {
        return nullptr;
    }
    if (!eng::Files::exists(file)) reportMissing(file);
    return eng::Sprite::create(file);
}

void NuvikRes::preparePictures(const std::vector<std::string>& names) {
    if (mode != 0) return;
    for (const std::string& name : names) {
        // The same path createSprite(name, false) builds, so the later request finds the cached
        // texture under the same key.
        const std::string file = picturePath(name, false);
        // A missing picture is reported by the scene that shows it, not here as well.
        if (!eng::TextureCache::find(file) && eng::Files::exists(file)) eng::TextureCache::load(file);
    }
}

// Swaps the picture of an existing sprite. Unlike createSprite it reports no missing file, and in
// mode 1 an unknown frame leaves the old picture showing.
void NuvikRes::initSprite(eng::Sprite* image, const std::string& name, bool plainPath) {
    if (!image) return;
    if (plainPath || mode == 0) {
        image->setFile(picturePath(name, plainPath));
    } else if (mode == 1) {
        if (eng::SpriteFrame* frame = eng::SpriteFrameCache::find(name)) image->setSpriteFrame(frame);
    }
}

eng::SpriteFrame* NuvikRes::getSpriteFrameWithAdditionalRect(const std::string& name, eng::Rect rect) {
    if (mode == 0) {
        // Takes the name directly under `respath`: no resolution folder, "gfx/" or language
        // lookup.
        eng::Texture* texture = eng::TextureCache::load(respath + name);
        return texture ? eng::SpriteFrame::create(texture, rect) : nullptr;
    }
    if (mode == 1) {
        eng::SpriteFrame* cached = eng::SpriteFrameCache::find(name);
        if (!cached) return nullptr;
        const eng::Rect r = cached->rect();
        // `rect` is relative to the cached frame, so its origin is shifted into the sheet: a frame
        // at (100, 40) with rect (10, 5, 32, 32) gives (110, 45, 32, 32). Nothing clips it to the
        // frame, so a larger rect reaches into neighbouring pictures.
        return eng::SpriteFrame::create(cached->texture(),
                                        eng::Rect(r.origin.x + rect.origin.x, r.origin.y + rect.origin.y,
                                                  rect.size.width, rect.size.height));
    }
    return nullptr;
}

eng::Vec2 NuvikRes::getButtonPosition(eng::Node* image, int pressAlign) {
    return image ? getButtonPosition(image->contentSize(), pressAlign) : eng::Vec2();
}

// --- buttons

eng::ImageButton* NuvikRes::createButton(const std::string& name, const std::string& disabledName,
                                         ButtonCallback callback, int pressAlign, int plainPath,
                                         bool dimNormal) {
    auto* item = eng::ImageButton::create(nullptr, nullptr, nullptr, nullptr);
    initButton(item, name, disabledName, std::move(callback), pressAlign, plainPath, dimNormal);
    return item;
}

eng::ImageButton* NuvikRes::createButton(const std::string& name, ButtonCallback callback, int pressAlign,
                                         int plainPath) {
    // Passing the name twice makes the disabled state the same picture, greyed by initButton.
    return createButton(name, name, std::move(callback), pressAlign, plainPath, false);
}

eng::ImageButton* NuvikRes::createButton(const std::string& name, int pressAlign, int plainPath) {
    // The owner handles the press (the two states of a toggle).
    return createButton(
        name, [](eng::Node*) {}, pressAlign, plainPath);
}

// All three pictures are used as drawn, with no shrinking or greying, which is why `pressAlign` is
// ignored.
eng::ImageButton* NuvikRes::createButton(const std::string& normalName, const std::string& selectedName,
                                         const std::string& disabledName, ButtonCallback callback,
                                         int /*pressAlign*/, int plainPath) {
    const bool plain = plainPath != 0;
    return eng::ImageButton::create(createSprite(normalName, plain), createSprite(selectedName, plain),
                                    createSprite(disabledName, plain), std::move(callback));
}

void NuvikRes::initButton(eng::ImageButton* item, const std::string& name, ButtonCallback callback,
                          int pressAlign, int plainPath) {
    if (!item) return;
    const bool plain = plainPath != 0;
    // Three separate sprites of one picture, since colour, scale and position belong to the
    // sprite. Here the disabled one stays untinted, unlike in the overload with a disabled name.
    eng::Sprite* normal = createSprite(name, plain);
    eng::Sprite* pressed = createSprite(name, plain);
    eng::Sprite* disabled = createSprite(name, plain);
    item->setNormalImage(normal);
    item->setPressedImage(pressed);
    item->setDisabledImage(disabled);
    shrinkInPlace(pressed, pressAlign);  // after the item laid it out at its corner
    item->setCallback(std::move(callback));
}

void NuvikRes::initButton(eng::ImageButton* item, const std::string& name, const std::string& disabledName,
                          ButtonCallback callback, int pressAlign, int plainPath, bool dimNormal) {
    if (!item) return;
    const bool plain = plainPath != 0;
    eng::Sprite* normal = createSprite(name, plain);
    eng::Sprite* pressed = createSprite(name, plain);
    eng::Sprite* disabled = createSprite(disabledName, plain);
    item->setNormalImage(normal);
    item->setPressedImage(pressed);
    item->setDisabledImage(disabled);
    // Reverses the look: the resting button is small and grey, and pressing shows it at full size
    // and colour. The disabled picture is then left as drawn.
    if (dimNormal) {
        shrinkInPlace(normal, pressAlign);
    } else {
        shrinkInPlace(pressed, pressAlign);
        tint(disabled);
    }
    item->setCallback(std::move(callback));
}

// --- labels

namespace {
// A zero side means no limit, and one positive side is enough to count as a box. At font size 30
// the text may shrink to 18.
eng::Label* fitToBox(eng::Label* label) {
    if (label && (label->dimensions().width > 0 || label->dimensions().height > 0))
        label->setShrinkToFit(label->fontSize() * NuvikRes::kMinFontShare);
    return label;
}
}  // namespace

eng::Label* NuvikRes::createLabelTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                     eng::Size dimensions, eng::HAlign h, eng::VAlign v) {
    // Fonts are resolved against `respath` itself, without the resolution folder.
    return fitToBox(eng::Label::createWithFont(text, respath + PictureLanguage::resolve(respath, fontFile), fontSize,
                                               dimensions, h, v));
}

// Only the width can be limited; a `maxLineWidth` of zero or less gives no box, so the text keeps
// its size.
eng::Label* NuvikRes::createLabelTTF(const FontConfig& config, const std::string& text, eng::HAlign h,
                                     int maxLineWidth) {
    eng::Label* label =
        eng::Label::createWithFont(text, respath + PictureLanguage::resolve(respath, config.fontFilePath),
                                   config.fontSize,
                                   eng::Size(float(maxLineWidth > 0 ? maxLineWidth : 0), 0), h);
    if (label && config.outlineSize > 0) label->enableOutline(config.outlineColor, float(config.outlineSize));
    return fitToBox(label);
}

eng::Label* NuvikRes::createLabelSystemFont(const std::string& text, const std::string& fontName,
                                            float fontSize, eng::Size dimensions, eng::HAlign h,
                                            eng::VAlign v) {
    // `fontName` is treated as a file path too, with the same language lookup.
    return fitToBox(eng::Label::createWithSystemFont(text, respath + PictureLanguage::resolve(respath, fontName),
                                                     fontSize, dimensions, h, v));
}

// --- texture packs

void NuvikRes::loadTexturePack(const std::string& name) {
    if (mode != 1) return;
    const std::string base = respath + resolutionFolder() + "tpack/" + name;
    const std::string list = base + ".plist";
    if (!eng::Files::exists(list)) reportMissing(base);
    // A repeated load is skipped and not counted, so the first unload releases the pack for all
    // its users.
    if (!TexturePackReader::isLoaded(list)) TexturePackReader::load(list, base + ".png");
}

void NuvikRes::unloadTexturePack(const std::string& name) {
    if (mode != 1) return;
    // The path is rebuilt, not remembered: `respath` and the resolution folder must be as they
    // were at load time, or the pack is not found.
    const std::string list = respath + resolutionFolder() + "tpack/" + name + ".plist";
    if (TexturePackReader::isLoaded(list)) TexturePackReader::unload(list);
}

// --- particles

void NuvikRes::setParticleTexture(eng::ParticleEmitter* particles, const std::string& name, bool plainPath) {
    if (!particles) return;
    if (plainPath || mode == 0) {
        const std::string root = respath + resolutionFolder();
        const std::string file = root + PictureLanguage::resolve(root, (plainPath ? "" : "gfx/") + name);
        particles->setTexture(eng::TextureCache::load(file));
        return;
    }
    if (mode == 1) {
        // The sprite only carries the frame's texture and rectangle, so particles show that part
        // of the sheet. An unknown frame leaves the emitter unchanged.
        if (eng::Sprite* image = createSprite(name, false))
            particles->setTexture(image->texture(), image->textureRect());
    }
}
