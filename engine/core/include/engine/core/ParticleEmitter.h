#pragma once
// Particles emitted from the node's position, simulated in the parent's space (they stay where
// they were born when the emitter moves). Random values come from the emitter's own generator,
// so particles never disturb rand() or the game's shared random engine.
#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/DrawList.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Texture.h"

namespace eng {

class ParticleEmitter : public Node {
  public:
    struct Color4F {
        float r = 1, g = 1, b = 1, a = 1;
    };
    struct Particle {
        Vec2 pos, start, dir;
        float radialAccel = 0, tangentialAccel = 0;
        float life = 0, size = 0, deltaSize = 0;
        Color4F color, deltaColor;
        float rotation = 0, deltaRotation = 0;
    };

    ParticleEmitter();
    static ParticleEmitter* create(int totalParticles);
    // The flower preset: a looping burst of soft, additive, colourful petals.
    static ParticleEmitter* createFlower();

    void setTexture(Texture* t);
    void setTexture(Texture* t, Rect rect);
    Texture* texture() const { return texture_.get(); }
    void setGravity(Vec2 g) { gravity_ = g; }
    Vec2 gravity() const { return gravity_; }
    void setSpeed(float s) { speed_ = s; }
    float speed() const { return speed_; }
    void setSpeedVar(float s) { speedVar_ = s; }
    void setRadialAccel(float a) { radialAccel_ = a; }
    float radialAccel() const { return radialAccel_; }
    void setRadialAccelVar(float a) { radialAccelVar_ = a; }
    void setTangentialAccel(float a) { tangentialAccel_ = a; }
    void setTangentialAccelVar(float a) { tangentialAccelVar_ = a; }
    void setAngle(float a) { angle_ = a; }
    void setAngleVar(float a) { angleVar_ = a; }
    // Emission duration in seconds; -1 emits forever.
    void setDuration(float d) { duration_ = d; }
    float duration() const { return duration_; }
    void setLife(float l) { life_ = l; }
    float life() const { return life_; }
    void setLifeVar(float l) { lifeVar_ = l; }
    void setStartSize(float s) { startSize_ = s; }
    void setStartSizeVar(float s) { startSizeVar_ = s; }
    void setEndSize(float s) { endSize_ = s; }  // -1 = same as start
    void setStartColor(Color4F c) { startColor_ = c; }
    void setStartColorVar(Color4F c) { startColorVar_ = c; }
    void setEndColor(Color4F c) { endColor_ = c; }
    void setEndColorVar(Color4F c) { endColorVar_ = c; }
    void setPosVar(Vec2 v) { posVar_ = v; }
    void setEmissionRate(float r) { emissionRate_ = r; }
    float emissionRate() const { return emissionRate_; }
    void setTotalParticles(int n);
    int totalParticles() const { return total_; }
    void setBlendAdditive(bool on) { blend_ = on ? BlendMode::Additive : BlendMode::Normal; }
    bool isBlendAdditive() const { return blend_ == BlendMode::Additive; }
    // Removes the emitter from its parent once emission has ended and the last particle died.
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    void seed(uint32_t s) { rng_.seed(s); }

    bool isActive() const { return active_; }
    void stopEmitting();
    void resetSystem();
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }

    void onEnter() override;
    void update(float dt) override;
    void drawSelf(DrawList& list, const Affine& world, uint8_t opacity, Color3B color) override;

  private:
    float rand11();  // uniform in [-1, 1]
    void emitOne();

    Ref<Texture> texture_;
    Rect texRect_;
    Vec2 gravity_, posVar_;
    float speed_ = 0, speedVar_ = 0, radialAccel_ = 0, radialAccelVar_ = 0;
    float tangentialAccel_ = 0, tangentialAccelVar_ = 0, angle_ = 90, angleVar_ = 0;
    float duration_ = -1, life_ = 1, lifeVar_ = 0;
    float startSize_ = 10, startSizeVar_ = 0, endSize_ = -1;
    Color4F startColor_, startColorVar_{0, 0, 0, 0}, endColor_, endColorVar_{0, 0, 0, 0};
    float emissionRate_ = 10;
    int total_ = 100;
    BlendMode blend_ = BlendMode::Normal;
    bool autoRemove_ = false;
    bool active_ = true;
    float elapsed_ = 0, emitCounter_ = 0;
    std::vector<Particle> particles_;
    std::minstd_rand rng_{0x4b6970u};
};

}  // namespace eng
