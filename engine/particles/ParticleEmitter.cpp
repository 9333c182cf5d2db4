/*
 * Runs one emitter of an effect. LoadItem fills its flags and keyframe graphs from an "Item"
 * section. Update handles one tick: it decides how many particles should live, spawns or trims
 * them, and sets each one's frame, size, spin and colour from the graphs. Advance moves the
 * particles and Draw blits the texture once per particle. SpawnParticle gets a birth point from
 * BirthPoint (and MaskPoint for image shapes) and a direction from the graphs. Every random draw
 * uses the emitter's own generator, and BirthPoint keeps sideCounter between calls until Reset
 * clears it.
 */
#include "engine/particles/ParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/anim/EngineHooks.h"
#include "engine/util/ComString.h"
#include "engine/util/IniFile.h"
#include "graphics/DrawMode.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/Transform.h"
#include "graphics/Vector.h"

namespace {

// A graph value as a particle count, within +-kMaxParticles.
int ToCount(float value) {
    // A graph value out of range lands on the bound instead of overflowing. A negative result
    // stays negative here; Update floors it at 0 where it matters.
    return ToIntWithin(value, -ParticleEmitter_t::kMaxParticles, ParticleEmitter_t::kMaxParticles);
}

// A graph value as a width or height of the birth area, within +-kMaxExtent.
int ToExtent(float value) { return ToIntWithin(value, -ParticleEmitter_t::kMaxExtent, ParticleEmitter_t::kMaxExtent); }

}  // namespace

// Indexed by the Graph enum, so the names must stay in the enum's order: LoadItem reads graph i
// from the key kGraphNames[i].
const char* const ParticleEmitter_t::kGraphNames[kGraphCount] = {
        "LIFE",           "NUMBER",          "SIZE",
        "VELOCITY",       "WEIGHT",          "SPIN",
        "MOTION_RAND",    "TANGENT_ACCEL",   "LIFE_VAR",
        "NUMBER_VAR",     "SIZE_VAR",        "VELOCITY_VAR",
        "WEIGHT_VAR",     "SPIN_VAR",        "MOTION_RAND_VAR",
        "START_SPREAD",   "START_DIRECTION", "WIDTH",
        "HEIGHT",         "ALPHA",           "TRAJECTORY_SPEED",
        "EMISSION_RANGE",
};

// Each key falls back to its default when absent. Intense, RandomFrame, UseDeltaAngle,
// DrawReverse, DrawAdditive, FixSize and NeverEnding are true only for exactly 1. FlipX, FlipY,
// AngleType and StartAll are true for any non-zero value.
void ParticleEmitter_t::LoadItem(const IniSection_t& s) {
    intense = s.GetInt("Intense", 1) == 1;
    shape = s.GetInt("Shape", 0);
    flipX = s.GetInt("FlipX", 0) != 0;
    flipY = s.GetInt("FlipY", 0) != 0;
    startAngle = s.GetFloat("Angle", 0);
    angleType = s.GetInt("AngleType", 0) != 0;
    startAll = s.GetInt("StartAll", 0) != 0;
    randomFrame = s.GetInt("RandomFrame", 0) == 1;
    startFrame = s.GetInt("StartFrame", 0);
    frameDelay = s.GetInt("FrameDelay", 0);
    // A negative count becomes 0, which keeps every particle on frame 0.
    framesCount = std::clamp(s.GetInt("FramesCount", 1), 0, kMaxFrames);
    useDeltaAngle = s.GetInt("UseDeltaAngle", 0) == 1;
    drawReverse = s.GetInt("DrawReverse", 0) == 1;
    pivotX = s.GetInt("PivotX", 0);
    pivotY = s.GetInt("PivotY", 0);
    drawAdditive = s.GetInt("DrawAdditive", 0) == 1;
    fixSize = s.GetInt("FixSize", 1) == 1;
    neverEnding = s.GetInt("NeverEnding", 0) == 1;
    s.GetString("Image", "", imageName);
    s.GetString("ShapeName", "", shapeName);
    std::string text;
    s.GetString("TextRect", "", text);
    int v[4] = {0, 0, 0, 0};
    // TextRect is taken only when all four ints parse; otherwise textureRect keeps its earlier
    // value.
    if (com_string::ScanInts(text, ',', v, 4) == 4) textureRect = Velm::Rect(v[0], v[1], v[2], v[3]);
    // An absent graph key reads as empty text, which leaves that graph without keys, so it
    // evaluates to 0 everywhere.
    for (int i = 0; i < kGraphCount; ++i) {
        s.GetString(kGraphNames[i], "", text);
        graphs[i].Read(text);
    }
    s.GetString("COLOR", "", text);
    colourGraph.Read(text);
}

// angleStep, the graphs and the settings are kept; only the position, age, outline side counter,
// finished flag and particle list restart.
void ParticleEmitter_t::Reset(float px, float py) {
    sideCounter = 0;
    x = px;
    y = py;
    age = 0;
    finished = false;
    particles.clear();
}

// The particles are shifted before x and y are overwritten, because the offset px - x needs the
// old position.
void ParticleEmitter_t::SetPosition(float px, float py, bool drag) {
    if (drag) {
        for (EmitterParticle_t& p : particles) {
            p.x += px - x;
            p.y += py - y;
        }
    }
    x = px;
    y = py;
}

// Once age passes life, a never-ending emitter wraps to 0. Any other emitter waits until its last
// particle dies, then reports 1.0 and stays finished until Reset. While it waits, the spawn block
// below is skipped but the particles keep ageing.
void ParticleEmitter_t::Update() {
    if (finished) return;
    if (age > life) {
        if (neverEnding) {
            age = 0;
        } else if (particles.empty()) {
            age = 0;
            finished = true;
            if (listener != nullptr) listener->OnEmitterProgress(index, 1.0f);
            return;
        }
    }
    // A life of 0 would make every fraction a division by zero: such an emitter is at its end.
    const float f = life > 0 ? age / life : 1.0f;
    if (listener != nullptr) listener->OnEmitterProgress(index, f);

    // The wanted count is EMISSION_RANGE times NUMBER plus a NUMBER_VAR jitter, held within
    // 0..target. With NUMBER 100, EMISSION_RANGE 0.5 and NUMBER_VAR 10 it is 50 plus an int in
    // -5..5, so 45 to 55. New particles fill from the live count up to that, each with LIFE plus a
    // LIFE_VAR jitter.
    if (age <= life || neverEnding) {
        const int target = ToCount(G(NUMBER, f));
        const float numberVar = G(NUMBER_VAR, f);
        int count = ToCount(G(EMISSION_RANGE, f) * static_cast<float>(target)) +
                    ToCount(random.Range(-numberVar / 2, numberVar / 2));
        count = std::min(std::max(count, 0), target);
        const int live = static_cast<int>(particles.size());
        if ((target >= live || neverEnding) && (live < count || neverEnding)) {
            for (int n = live; n < count; ++n) {
                const float lifeVar = G(LIFE_VAR, f);
                SpawnParticle(G(LIFE, f) + random.Range(-lifeVar / 2, lifeVar / 2));
            }
        }
        // When NUMBER falls below the live count, the oldest particles at the front are removed so
        // that exactly target remain. max turns a negative target into 0, which removes them all.
        if (target < static_cast<int>(particles.size()))
            particles.erase(particles.begin(), particles.begin() + (particles.size() - std::max(target, 0)));
    }

    // Dead particles are dropped before the per-particle pass, so none past its life gets new
    // values.
    DropDead(particles);
    for (EmitterParticle_t& p : particles) {
        // The frame steps every frameDelay ticks; a delay of 0 or less advances it on every tick.
        if (++p.frameTick >= frameDelay) {
            p.frameTick = 0;
            p.frame = framesCount > 0 ? (p.frame + 1) % framesCount : 0;
        }
        const float at = p.age / p.life;
        const float sizeVar = G(SIZE_VAR, at);
        // The SIZE_VAR jitter grows with the particle's age through the factor at, and the size
        // never goes below 0.
        p.size = std::max(0.0f, G(SIZE, at) + at * random.Range(-sizeVar, sizeVar));
        p.angle += G(SPIN, at) + std::sin(G(SPIN_VAR, at));
        p.colour = colourGraph.Evaluate(at);
        // The ALPHA graph replaces the colour graph's alpha, held within 0..255.
        p.colour.alpha = ToIntWithin(G(ALPHA, at), 0, 255);
        // Particles age a fixed 0.01 per tick, while the emitter ages by ageStep.
        p.age += 0.01f;
    }
    age += ageStep;
}

// Samples random pixels of the mask and maps the first accepted one onto the w by h area centred
// on the emitter. It returns false only when there is no usable memory image. After kMaskTries
// rejected samples it still returns true, at the emitter's position.
bool ParticleEmitter_t::MaskPoint(int w, int h, float& px, float& py) {
    auto* mask = dynamic_cast<Velm::MemoryImage*>(shapeImage);
    if (mask == nullptr || mask->GetWidth() <= 0 || mask->GetHeight() <= 0) return false;
    const uint32_t* bits = mask->GetBits();
    if (bits == nullptr) return false;
    const int width = mask->GetWidth();
    const int height = mask->GetHeight();
    for (int tries = 0; tries < kMaskTries; ++tries) {
        // A draw equal to kMax would give width itself, which is folded to column 0 below; rows
        // work the same way.
        int col = static_cast<int>(static_cast<float>(random.Next()) * width / EmitterRandom_t::kMax);
        int row = static_cast<int>(static_cast<float>(random.Next()) * height / EmitterRandom_t::kMax);
        if (col >= width) col = 0;
        if (row >= height) row = 0;
        const uint32_t pixel = bits[row * width + col];
        // A pixel is accepted when its top byte is non-zero or its low byte is zero.
        if ((pixel >> 24) != 0 || (pixel & 0xFF) == 0) {
            // Column 30 of a 60-wide mask with w 200 gives 30 / 60 * 200 = 100, minus the
            // half-width 100, so the particle lands at x.
            px = x + static_cast<int>(static_cast<float>(col) / width * w) - w / 2;
            py = y + static_cast<int>(static_cast<float>(row) / height * h) - h / 2;
            return true;
        }
    }
    px = x;
    py = y;
    return true;
}

void ParticleEmitter_t::BirthPoint(float f, float& px, float& py) {
    const int w = ToExtent(G(WIDTH, f));
    const int h = ToExtent(G(HEIGHT, f));
    // Half-extents are truncated ints, so a width of 7 spreads the birth points over -3..3 around
    // the centre.
    const int halfW = w / 2;
    const int halfH = h / 2;
    switch (shape) {
        case 0:
            px = x + random.RangeInt(-halfW, halfW);
            py = y + random.RangeInt(-halfH, halfH);
            // With a mask image the rectangle point is replaced by a mask pixel. If the image is
            // not a usable memory image, MaskPoint returns false and the rectangle point stays.
            if (shapeImage != nullptr) MaskPoint(w, h, px, py);
            break;
        case 1:
            // Without a mask image the particle is born at the origin.
            if (!MaskPoint(w, h, px, py)) {
                px = 0;
                py = 0;
            }
            break;
        case 2:
            // Outline births go round the sides in turn, one side per particle: top, right,
            // bottom, left.
            switch (sideCounter) {
                case 0:
                    px = x + random.RangeInt(-halfW, halfW);
                    py = y - halfH;
                    break;
                case 1:
                    px = x + halfW;
                    py = y + random.RangeInt(-halfH, halfH);
                    break;
                case 2:
                    px = x + random.RangeInt(-halfW, halfW);
                    py = y + halfH;
                    break;
                default:
                    px = x - halfW;
                    py = y + random.RangeInt(-halfH, halfH);
                    break;
            }
            sideCounter = (sideCounter + 1) % 4;
            break;
        case 3:
            // dy is the outline's half-height at dx, truncated. halfW 10, halfH 5 and dx 6 give
            // ratio 0.36, then 0.64 * 25 = 16 and sqrt 4, so the point is y + 4 or y - 4.
            // Successive particles alternate between below and above the centre. An axis of 0
            // would divide by zero, so such an ellipse births every particle at the centre.
            if (halfW != 0 && halfH != 0) {
                const int dx = random.RangeInt(-halfW, halfW);
                const float ratio = static_cast<float>(dx) * dx / (static_cast<float>(halfW) * halfW);
                int dy = static_cast<int>(std::sqrt(static_cast<float>(
                        static_cast<int>((1.0f - ratio) * static_cast<float>(halfH) * static_cast<float>(halfH)))));
                if (sideCounter % 2 == 1) dy = -dy;
                sideCounter = (sideCounter + 1) % 2;
                px = x + dx;
                py = y + dy;
            } else {
                px = x;
                py = y;
            }
            break;
        default:
            px = x;
            py = y;
            break;
    }
}

// Reads every graph at the emitter's normalised age, so all particles born in one Update share the
// same spread, direction and birth-area size.
void ParticleEmitter_t::SpawnParticle(float particleLife) {
    const float f = life > 0 ? age / life : 1.0f;
    EmitterParticle_t p;
    BirthPoint(f, p.x, p.y);
    const float spread = G(START_SPREAD, f);
    const float dir = G(START_DIRECTION, f);
    float a;
    // With the delta angle the particles fan out evenly. angleStep is START_DIRECTION divided by
    // NUMBER, computed only while it is still 0 and then kept, even across Reset. Each new
    // particle takes angleStep times the live count: START_DIRECTION 6 and NUMBER 3 give a step of
    // 2, so a particle born with three alive gets angle 6.
    if (useDeltaAngle) {
        const float number = G(NUMBER, f);
        if (angleStep == 0 && number != 0) angleStep = dir / number;
        a = angleStep * static_cast<float>(particles.size());
    } else {
        // r in 0..1 places the angle uniformly within a spread-wide arc centred on the direction
        // less the fixed offset.
        const float r = static_cast<float>(random.Next()) / EmitterRandom_t::kMax;
        a = r * spread + (dir - 1.5707964f) - spread / 2;
    }
    p.dirX = std::cos(a);
    p.dirY = std::sin(a);
    // side ends up 0 or 1: the rare draw equal to kMax gives 2, which is folded to 0. A random
    // frame equal to framesCount is folded to 0 in the same way.
    p.side = static_cast<int>(static_cast<float>(random.Next()) * 2 / EmitterRandom_t::kMax);
    if (p.side == 2) p.side = 0;
    p.angle = angleType ? static_cast<float>(random.Next() * 0.00019165624591230046) : startAngle;
    if (randomFrame && framesCount > 0) {
        p.frame = static_cast<int>(static_cast<float>(random.Next()) * framesCount / EmitterRandom_t::kMax);
        if (p.frame == framesCount) p.frame = 0;
    }
    // The life passed in comes from Update, which derives it from LIFE and LIFE_VAR.
    p.life = particleLife;
    particles.push_back(p);
}

// Moves each particle by its velocity times ticks, so half a tick moves it half as far; ages are
// not touched here. Velocity follows the direction chosen at birth. WEIGHT, with its WEIGHT_VAR
// jitter, adds to y only. TANGENT_ACCEL pushes at right angles to the line from the emitter to the
// particle.
void ParticleEmitter_t::Advance(float ticks) {
    for (EmitterParticle_t& p : particles) {
        // A life of 0 or less reads the graphs at their end.
        const float at = p.life > 0 ? p.age / p.life : 1.0f;
        const float velocity = G(VELOCITY, at);
        const float weightVar = G(WEIGHT_VAR, at);
        const float vx = velocity * p.dirX;
        const float vy = velocity * p.dirY + G(WEIGHT, at) + random.Range(-weightVar / 2, weightVar / 2);
        float pushX = 0, pushY = 0;
        const float tangent = G(TANGENT_ACCEL, at);
        if (tangent != 0) {
            const Velm::Vector2 n = Velm::Vector2(p.x - x, p.y - y).Normalized();
            pushX = -tangent * n.y;
            pushY = tangent * n.x;
        }
        p.x += (pushX + vx) * ticks;
        p.y += (pushY + vy) * ticks;
        const float jitter = G(MOTION_RAND, at);
        if (jitter != 0) {
            const Velm::Vector2 j = Velm::Vector2(jitter, jitter).Normalized();
            p.x += j.x;
            p.y += j.y;
        }
    }
}

// Nothing is drawn without a texture. PushState and PopState bracket the loop so the tint, colour
// and draw mode set per particle do not leak into later drawing.
void ParticleEmitter_t::Draw(Velm::Graphics* g) {
    if (texture == nullptr) return;
    const bool use3D = EngineHooks::Is3DAccelerated();
    auto blit = [&](const Velm::Transform& t) {
        if (use3D)
            g->DrawImageTransformF(texture, t, textureRect, 0, 0);
        else
            g->DrawImageTransform(texture, t, textureRect, 0, 0);
    };
    g->PushState();
    const size_t n = particles.size();
    for (size_t k = 0; k < n; ++k) {
        // drawReverse draws the newest particles first, so the oldest end up on top.
        const EmitterParticle_t& p = particles[drawReverse ? n - 1 - k : k];
        float tx = p.x, ty = p.y;
        // The pivot is turned by the particle's angle and, with fixSize, scaled by its size before
        // it is added to the position.
        if (pivotX != 0 || pivotY != 0) {
            const float c = std::cos(p.angle), s = std::sin(p.angle);
            float ox = c * pivotX + s * pivotY;
            float oy = c * pivotY - s * pivotX;
            if (fixSize) {
                ox *= p.size;
                oy *= p.size;
            }
            tx += ox;
            ty += oy;
        }
        // Scale, then rotate, then translate: the texture is sized and turned about its own origin
        // before it is placed.
        Velm::Transform t;
        t.Scale(p.size, p.size);
        t.Rotate(p.angle);
        t.Translate(tx, ty);
        g->SetTintImages(true);
        g->SetColor(p.colour);
        g->SetDrawMode(drawAdditive ? Velm::DRAWMODE_ADDITIVE : Velm::DRAWMODE_NORMAL);
        blit(t);
        // The intense pass draws a second copy at 0.4 of the size, in white with the particle's
        // alpha and always additive, over the tinted one.
        if (intense) {
            Velm::Transform glow;
            glow.Scale(0.4f * p.size, 0.4f * p.size);
            glow.Rotate(p.angle);
            glow.Translate(tx, ty);
            g->SetColor(Velm::Color(255, 255, 255, p.colour.alpha));
            g->SetDrawMode(Velm::DRAWMODE_ADDITIVE);
            blit(glow);
        }
    }
    g->PopState();
}
