/*
 * Emits particles, moves them and draws each as a quad. Entering the tree schedules update(),
 * which spends the elapsed time on new particles through emitOne(), then ages and moves the living
 * ones. Particles live in the parent's coordinate space, so drawSelf() uses the parent's transform
 * instead of its own. Stopping only ends emission; living particles run out by themselves, after
 * which the emitter can remove itself from the tree.
 */
#include "engine/core/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

ParticleEmitter::ParticleEmitter() {
    setAnchor({0.5f, 0.5f});
}

ParticleEmitter* ParticleEmitter::create(int totalParticles) {
    auto* e = new ParticleEmitter();
    e->autorelease();
    e->setTotalParticles(totalParticles);
    return e;
}

ParticleEmitter* ParticleEmitter::createFlower() {
    ParticleEmitter* e = create(250);
    e->setDuration(-1);
    e->setGravity({0, 0});
    e->setAngle(90);
    // A spread of 360 either way covers every direction.
    e->setAngleVar(360);
    e->setSpeed(80);
    e->setSpeedVar(10);
    e->setRadialAccel(-60);
    e->setTangentialAccel(15);
    e->setPosVar({0, 0});
    e->setLife(4);
    e->setLifeVar(1);
    e->setStartSize(30);
    e->setStartSizeVar(10);
    // A negative end size means that a particle keeps its start size.
    e->setEndSize(-1);
    // 62.5 particles a second, each living about 4 seconds, hold the count near the limit of 250.
    e->setEmissionRate(250 / 4.0f);
    e->setStartColor({0.5f, 0.5f, 0.5f, 1});
    e->setStartColorVar({0.5f, 0.5f, 0.5f, 0.5f});
    e->setEndColor({0, 0, 0, 1});
    e->setEndColorVar({0, 0, 0, 0});
    e->setBlendAdditive(true);
    return e;
}

void ParticleEmitter::setTexture(Texture* t) {
    texture_ = t;
    texRect_ = t ? Rect(0, 0, float(t->width()), float(t->height())) : Rect();
}

void ParticleEmitter::setTexture(Texture* t, Rect rect) {
    texture_ = t;
    texRect_ = rect;
}

void ParticleEmitter::setTotalParticles(int n) {
    // Lowering the limit kills no living particle; update() just emits none until the count has
    // fallen below it.
    total_ = std::max(0, n);
    particles_.reserve(size_t(total_));
}

void ParticleEmitter::stopEmitting() {
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0;
}

void ParticleEmitter::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

float ParticleEmitter::rand11() {
    return std::uniform_real_distribution<float>(-1.0f, 1.0f)(rng_);
}

void ParticleEmitter::onEnter() {
    Node::onEnter();
    // After a removal without cleanup the timer is still there, so it is not scheduled again.
    if (!isScheduled(Scheduler::kUpdateKey)) scheduleUpdate();
}

void ParticleEmitter::emitOne() {
    Particle p;
    // Born at the emitter's place in the parent's space, so they stay put when it moves.
    p.start = position();
    // Kept relative to start, because radial and tangential acceleration work around the birth
    // point.
    p.pos = {posVar_.x * rand11(), posVar_.y * rand11()};
    p.life = std::max(0.0f, life_ + lifeVar_ * rand11());
    const float a = (angle_ + angleVar_ * rand11()) * kDegToRad;
    const float v = speed_ + speedVar_ * rand11();
    p.dir = {std::cos(a) * v, std::sin(a) * v};
    p.radialAccel = radialAccel_ + radialAccelVar_ * rand11();
    p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * rand11();
    p.size = std::max(0.0f, startSize_ + startSizeVar_ * rand11());
    const float end = endSize_ < 0 ? p.size : std::max(0.0f, endSize_);
    // The floor keeps the divisions below finite for a life of zero.
    const float life = std::max(p.life, 1e-3f);
    // Change per second: from size 30 to 10 over 4 seconds gives -5.
    p.deltaSize = (end - p.size) / life;
    const Color4F s{clamp01(startColor_.r + startColorVar_.r * rand11()),
                    clamp01(startColor_.g + startColorVar_.g * rand11()),
                    clamp01(startColor_.b + startColorVar_.b * rand11()),
                    clamp01(startColor_.a + startColorVar_.a * rand11())};
    const Color4F e{
        clamp01(endColor_.r + endColorVar_.r * rand11()), clamp01(endColor_.g + endColorVar_.g * rand11()),
        clamp01(endColor_.b + endColorVar_.b * rand11()), clamp01(endColor_.a + endColorVar_.a * rand11())};
    p.color = s;
    p.deltaColor = {(e.r - s.r) / life, (e.g - s.g) / life, (e.b - s.b) / life, (e.a - s.a) / life};
    particles_.push_back(p);
}

void ParticleEmitter::update(float dt) {
    if (active_ && emissionRate_ > 0) {
        const float rate = 1.0f / emissionRate_;
        // Time is saved up only while there is room. Otherwise a full emitter would hoard it and
        // burst as soon as particles died.
        if (int(particles_.size()) < total_) emitCounter_ += dt;
        // At 62.5 a second the step is 0.016 s, so a frame of 0.05 s emits three and carries 0.002
        // s over.
        while (int(particles_.size()) < total_ && emitCounter_ > rate) {
            emitOne();
            emitCounter_ -= rate;
        }
        elapsed_ += dt;
        // A negative duration never ends the emission.
        if (duration_ >= 0 && elapsed_ >= duration_) stopEmitting();
    }
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.life -= dt;
        if (p.life <= 0) {
            // The last particle fills the gap, which avoids shifting the rest but changes their
            // order. The index stays put because the moved particle has not been updated yet.
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        const float len = p.pos.length();
        // At the birth point there is no outward direction, so only gravity acts.
        const Vec2 radial = len > 1e-6f ? p.pos * (1.0f / len) : Vec2();
        // The radial direction turned a quarter counterclockwise: (1, 0) becomes (0, 1).
        const Vec2 tangential(-radial.y, radial.x);
        const Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + gravity_;
        // Velocity changes before position, so this frame's acceleration already counts in the
        // move.
        p.dir += accel * dt;
        p.pos += p.dir * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.color = {clamp01(p.color.r + p.deltaColor.r * dt), clamp01(p.color.g + p.deltaColor.g * dt),
                   clamp01(p.color.b + p.deltaColor.b * dt), clamp01(p.color.a + p.deltaColor.a * dt)};
        ++i;
    }
    // Must stay the last statement: the parent's release may delete this emitter.
    if (!active_ && particles_.empty() && autoRemove_) removeFromParent(true);
}

void ParticleEmitter::drawSelf(DrawList& list, const Affine&, uint8_t opacity, Color3B color) {
    if (particles_.empty() || opacity == 0) return;
    // The emitter's own scale and rotation therefore do not affect its particles. Without a parent
    // the default transform is used.
    const Affine parentWorld = parent() ? parent()->worldTransform() : Affine();
    const float tw = texture_ ? float(texture_->width()) : 1, th = texture_ ? float(texture_->height()) : 1;
    const float u0 = texRect_.minX() / tw, u1 = texRect_.maxX() / tw;
    const float v0 = texRect_.minY() / th, v1 = texRect_.maxY() / th;
    for (const Particle& p : particles_) {
        const Vec2 c = p.start + p.pos;
        const float h = p.size / 2;
        const Vec2 local[4] = {
            {c.x - h, c.y - h}, {c.x + h, c.y - h}, {c.x + h, c.y + h}, {c.x - h, c.y + h}};
        const Color4B col{uint8_t(p.color.r * float(color.r)), uint8_t(p.color.g * float(color.g)),
                          uint8_t(p.color.b * float(color.b)), uint8_t(p.color.a * float(opacity))};
        if (texture_) {
            TexturedQuad q;
            q.texture = texture_.get();
            for (int i = 0; i < 4; ++i) q.corners[i] = parentWorld.apply(local[i]);
            // Corner 0 has the lowest x and y but takes the larger v, because v counts from the
            // top of the texture while y points up.
            q.uv[0] = {u0, v1};
            q.uv[1] = {u1, v1};
            q.uv[2] = {u1, v0};
            q.uv[3] = {u0, v0};
            q.color = col;
            q.blend = blend_;
            q.node = this;
            list.add(q);
        } else {
            SolidQuad q;
            for (int i = 0; i < 4; ++i) q.corners[i] = parentWorld.apply(local[i]);
            q.color = col;
            q.blend = blend_;
            list.add(q);
        }
    }
}

}  // namespace eng
