#pragma once
// A picture node: a texture rectangle drawn over its content size, anchored at its centre.
#include <string>

#include "engine/core/DrawList.h"
#include "engine/core/Node.h"
#include "engine/core/SpriteFrame.h"

namespace eng {

class Sprite : public Node {
  public:
    Sprite();
    // nullptr when the file cannot be loaded (missing or not a PNG).
    static Sprite* create(const std::string& file);
    static Sprite* createWithFrame(SpriteFrame* frame);
    static Sprite* createWithFrameName(const std::string& name);
    static Sprite* createWithTexture(Texture* texture);
    // An empty sprite: no texture, 0 x 0.
    static Sprite* create();

    // Re-initialise from a file/frame; false (sprite unchanged) when it cannot be loaded.
    bool setFile(const std::string& file);
    void setTexture(Texture* texture);  // whole texture, content size follows
    void setTextureRect(Rect rect);     // pixels; content size follows
    void setSpriteFrame(SpriteFrame* frame);
    Texture* texture() const { return texture_.get(); }
    Rect textureRect() const { return rect_; }
    // The frame this sprite shows (made on demand for file sprites).
    SpriteFrame* spriteFrame();
    const std::string& file() const { return file_; }
    void setBlendMode(BlendMode m) { blend_ = m; }
    BlendMode blendMode() const { return blend_; }

    void drawSelf(DrawList& list, const Affine& world, uint8_t opacity, Color3B color) override;

  private:
    Ref<Texture> texture_;
    Ref<SpriteFrame> frame_;
    Rect rect_;
    std::string file_;
    BlendMode blend_ = BlendMode::Normal;
};

}  // namespace eng
