/*
 * Runs a self-contained particle system read from one ini section, with no keyframe graphs. Each
 * particle gets start values and per-second rates at birth and is then stepped by simple
 * integration. Particles live in a fixed pool of kMaxParticles whose first particleCount entries
 * are alive. Step ages and moves them, fills a dead particle's slot with the last live one, and
 * births new ones from an emission rate. Advance turns ticks into seconds for Step, FireAt places
 * the emitter and restarts its age, and Draw tints and blits each live particle.
 */
#include "engine/particles/SimpleParticleSystem.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/anim/EngineHooks.h"
#include "engine/particles/ParticleGraph.h"
#include "engine/util/ComString.h"
#include "engine/util/IniFile.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/Transform.h"
#include "graphics/Vector.h"
#include "platform/CrtRand.h"

namespace {

// The in-turn texture rectangle choice: one counter shared by every system.
int gNextRect = 0;

// Tries of the ellipse birth area before the centre is taken (only a size that is not a
// number can make every try fail).
constexpr int kEllipseTries = 1000;

float Rand01() { return static_cast<float>(plat::CrtRand() * 3.0518509475997192e-05); }

// Uniform between lo and hi; lo above hi simply reverses the range.
float RandRange(float lo, float hi) { return lo + (hi - lo) * Rand01(); }

// "x,y,w,h": exactly three commas, each right after a digit and neither first nor last.
bool IsRectItem(const std::string& text) {
    // "0,0,32,32" counts three commas, each after a digit. A comma after a space or another comma,
    // or at either end, is not counted, so "0, 0,32,32" fails.
    int commas = 0;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == ',' && std::isdigit(static_cast<unsigned char>(text[i - 1]))) ++commas;
    }
    return commas == 3;
}

// A colour channel of 0..1 as 0..255: truncated, held within 0..255 before it becomes an int
// (a file may give any value), 0 for a value that is not a number.
int ToChannel(float v) { return ToIntWithin(v * 255.0f, 0, 255); }

}  // namespace

// A steps-per-second of 0 gives an interval of 0, which makes Advance step by each call's own
// time. The pool is sized once and never grows. Only a name containing ".ini" loads its Default
// section.
SimpleParticleSystem_t::SimpleParticleSystem_t(const std::string& fileName, float stepsPerSecond)
        : stepInterval(stepsPerSecond != 0 ? 1.0f / stepsPerSecond : 0.0f), particles(kMaxParticles) {
    if (fileName.find(".ini") != std::string::npos || fileName.find(".INI") != std::string::npos)
        LoadFile(fileName, "Default");
}

// The image is deleted only when LoadFile loaded it; an image given through SetImage is not
// deleted here.
SimpleParticleSystem_t::~SimpleParticleSystem_t() {
    if (imageOwned) delete image;
}

void SimpleParticleSystem_t::SetImage(Velm::Image* newImage) {
    if (imageOwned) delete image;
    image = newImage;
    imageOwned = false;
}

// With no sections every setting keeps its value. Otherwise an absent key keeps the current value,
// except the relative, draw, rectangle, size and appear settings, which fall back to fixed
// defaults.
void SimpleParticleSystem_t::LoadFile(const std::string& fileName, const std::string& sectionName) {
    IniFile_t ini;
    ini.Load(fileName, true);
    if (ini.GetSectionCount() == 0) return;
    const IniSection_t& s = ini.GetSection(sectionName);
    emission = s.GetInt("nEmission", emission);
    lifetime = s.GetFloat("fLifetime", lifetime);
    particleLifeMin = s.GetFloat("fParticleLifeMin", particleLifeMin);
    particleLifeMax = s.GetFloat("fParticleLifeMax", particleLifeMax);
    direction = s.GetFloat("fDirection", direction);
    spread = s.GetFloat("fSpread", spread);
    relative = s.GetInt("bRelative", 0) == 1;
    speedMin = s.GetFloat("fSpeedMin", speedMin);
    speedMax = s.GetFloat("fSpeedMax", speedMax);
    gravityMin = s.GetFloat("fGravityMin", gravityMin);
    gravityMax = s.GetFloat("fGravityMax", gravityMax);
    radialAccelMin = s.GetFloat("fRadialAccelMin", radialAccelMin);
    radialAccelMax = s.GetFloat("fRadialAccelMax", radialAccelMax);
    tangentialAccelMin = s.GetFloat("fTangentialAccelMin", tangentialAccelMin);
    tangentialAccelMax = s.GetFloat("fTangentialAccelMax", tangentialAccelMax);
    sizeStart = s.GetFloat("fSizeStart", sizeStart);
    sizeEnd = s.GetFloat("fSizeEnd", sizeEnd);
    sizeVar = s.GetFloat("fSizeVar", sizeVar);
    spinStart = s.GetFloat("fSpinStart", spinStart);
    spinEnd = s.GetFloat("fSpinEnd", spinEnd);
    spinVar = s.GetFloat("fSpinVar", spinVar);
    colourVar = s.GetFloat("fColorVar", colourVar);
    alphaVar = s.GetFloat("fAlphaVar", alphaVar);
    drawMode = s.GetInt("iDrawMode", 0);
    randomRect = s.GetInt("bUseRandomRect", 1) == 1;
    sizeX = s.GetFloat("SizeX", 0);
    sizeY = s.GetFloat("SizeY", 0);
    appearMode = s.GetInt("AppearMode", 0);

    // Colours come either as one start and one end colour in separate channel keys, or as
    // "r,g,b,a;..." lists. A list item missing fields keeps 0 for them.
    if (s.HasKey("colColorStartR")) {
        startColours.push_back(ColourF{s.GetFloat("colColorStartR", 1), s.GetFloat("colColorStartG", 1),
                                       s.GetFloat("colColorStartB", 1), s.GetFloat("colColorStartA", 1)});
        endColours.push_back(ColourF{s.GetFloat("colColorEndR", 1), s.GetFloat("colColorEndG", 1),
                                     s.GetFloat("colColorEndB", 1), s.GetFloat("colColorEndA", 1)});
    } else {
        const std::pair<const char*, std::vector<ColourF>*> lists[2] = {{"colColorStart", &startColours},
                                                                        {"colColorEnd", &endColours}};
        for (const auto& list : lists) {
            std::string text;
            s.GetString(list.first, "", text);
            std::vector<std::string> items;
            com_string::Split(text.c_str(), ';', items);
            for (const std::string& item : items) {
                ColourF c{0, 0, 0, 0};
                std::sscanf(item.c_str(), "%f,%f,%f,%f", &c.red, &c.green, &c.blue, &c.alpha);
                list.second->push_back(c);
            }
        }
    }

    std::string imageFile;
    s.GetString("ImageFile", "particles.png", imageFile);
    // SetImage first frees any image this system loaded earlier; the new image is then marked
    // owned only if it loaded.
    SetImage(EngineHooks::GetImage("images/" + imageFile));
    imageOwned = image != nullptr;

    textureRects.clear();
    // TextureRect0, TextureRect1, ... are read until the first absent or empty key. A malformed
    // item is skipped without ending the scan, and each value is clamped to +-kMaxRectValue.
    for (int i = 0;; ++i) {
        std::string text;
        const std::string key = "TextureRect" + std::to_string(i);
        s.GetString(key.c_str(), "", text);
        if (text.empty()) break;
        int v[4] = {0, 0, 0, 0};
        if (IsRectItem(text) && com_string::ScanInts(text, ',', v, 4) == 4) {
            for (int& value : v) value = std::clamp(value, -kMaxRectValue, kMaxRectValue);
            textureRects.emplace_back(v[0], v[1], v[2], v[3]);
        }
    }
}

// Setting the previous position equal to the current one puts the first births on the firing
// point. A lifetime of -1 gives age -1, which Step never advances, so such a system does not time
// out.
void SimpleParticleSystem_t::FireAt(float px, float py) {
    curX = prevX = px;
    curY = prevY = py;
    accumulator = 0;
    age = lifetime == -1.0f ? -1.0f : 0.0f;
}

// Ticks are hundredths of a second. With a fixed interval at most one Step runs per call, and
// every whole interval gathered is then drained, so a long frame causes no catch-up steps. For
// example, 0.05 s gathered at a 0.02 s interval runs one step and keeps 0.01.
void SimpleParticleSystem_t::Advance(float ticks) {
    const float t = ticks * 0.01f;
    if (stepInterval == 0) {
        Step(t);
        return;
    }
    accumulator += t;
    if (accumulator >= stepInterval) {
        Step(stepInterval);
        while (accumulator >= stepInterval) accumulator -= stepInterval;
    }
}

void SimpleParticleSystem_t::Step(float dt) {
    // Age counts up only while it is not negative; reaching lifetime sets it to -2.
    if (age >= 0) {
        age += dt;
        if (age >= lifetime) age = -2.0f;
    }

    for (int i = 0; i < particleCount;) {
        Particle& p = particles[i];
        p.age += dt;
        // Removal moves the last live particle into this slot, so order is not kept. i stays put,
        // so the moved particle is still handled in this pass.
        if (p.age >= p.life) {
            p = particles[particleCount - 1];
            --particleCount;
            continue;  // the moved particle is handled in this same pass
        }
        // Radial acceleration pushes along the line from the current emitter position to the
        // particle, and tangential acceleration at right angles to it. Velocities are pixels per
        // step and are added to positions without scaling by dt.
        const Velm::Vector2 n = Velm::Vector2(p.x - curX, p.y - curY).Normalized();
        p.velX += (n.x * p.radialAccel - n.y * p.tangentialAccel) * dt;
        p.velY += (n.y * p.radialAccel + n.x * p.tangentialAccel) * dt;
        p.velY += p.gravity * dt;
        p.x += p.velX;
        p.y += p.velY;
        p.spin += p.spinRate * dt;
        p.size += p.sizeRate * dt;
        p.red += p.redRate * dt;
        p.green += p.greenRate * dt;
        p.blue += p.blueRate * dt;
        p.alpha += p.alphaRate * dt;
        // Alpha stops at 0; the other channels may drift beyond 0..1 and are clamped when drawn.
        if (p.alpha < 0) p.alpha = 0;
        ++i;
    }

    // Without colours there is nothing to give a particle: nothing is born.
    if (!IsStopped() && !startColours.empty() && !endColours.empty()) {
        // Fractional births carry over: 50 per second at a 0.03 s step needs 1.5, so one particle
        // is born and 0.5 waits for the next step. Births stop when the pool is full, and those
        // that did not fit are not carried over.
        const float needed = static_cast<float>(emission) * dt + emissionRemainder;
        // More than a full set at once (or a value that is not a number) carries nothing over.
        const bool inRange = needed < kMaxParticles;
        const int count = needed >= 1 ? (inRange ? static_cast<int>(needed) : kMaxParticles) : 0;
        emissionRemainder = inRange ? needed - static_cast<float>(count) : 0.0f;
        for (int k = 0; k < count && particleCount < kMaxParticles; ++k) Birth(particles[particleCount++]);
    }
    // prev is updated only after the births, because Birth spreads new particles along the move
    // from prev to cur.
    prevX = curX;
    prevY = curY;
}

void SimpleParticleSystem_t::Birth(Particle& p) {
    p.age = 0;
    p.life = RandRange(particleLifeMin, particleLifeMax);

    // The particle starts at a random point on the move from the previous to the current emitter
    // position, so a fast-moving emitter leaves a trail instead of clumps.
    const float r = Rand01();
    const float baseX = prevX + (curX - prevX) * r;
    const float baseY = prevY + (curY - prevY) * r;
    p.x = baseX;
    p.y = baseY;
    // Mode 0 adds a small random offset, 1 a uniform point in the sizeX by sizeY box, and 2 a
    // point in the ellipse inscribed in that box. Any other mode uses the base point, as does an
    // ellipse whose tries all fail.
    if (appearMode == 0) {
        p.x = baseX + static_cast<float>(-2.0 + plat::CrtRand() * 0.00012207404);
        p.y = baseY + static_cast<float>(-2.0 + plat::CrtRand() * 0.00012207404);
    } else if (appearMode == 1) {
        p.x = baseX + RandRange(-sizeX / 2, sizeX / 2);
        p.y = baseY + RandRange(-sizeY / 2, sizeY / 2);
    } else if (appearMode == 2) {
        // Uniform in the ellipse: draw in the bounding box until inside. An axis of size 0
        // adds nothing to the test (dividing by it would never accept a point).
        const float hx = sizeX / 2, hy = sizeY / 2;
        for (int tries = 0; tries < kEllipseTries; ++tries) {
            const float dx = RandRange(-hx, hx);
            const float dy = RandRange(-hy, hy);
            const float ex = hx != 0 ? dx * dx / (hx * hx) : 0.0f;
            const float ey = hy != 0 ? dy * dy / (hy * hy) : 0.0f;
            if (ex + ey <= 1.0f) {
                p.x = baseX + dx;
                p.y = baseY + dy;
                break;
            }
        }
    }

    float angle = direction - 1.5707964f + Rand01() * spread - spread / 2;
    // A relative system turns the direction by the angle of its own last move, measured from the
    // current position back to the previous one.
    if (relative) angle += std::atan2(prevY - curY, prevX - curX) + 1.5707964f;
    const float speed = RandRange(speedMin, speedMax);
    p.velX = std::cos(angle) * speed;
    p.velY = std::sin(angle) * speed;

    p.gravity = RandRange(gravityMin, gravityMax);
    p.radialAccel = RandRange(radialAccelMin, radialAccelMax);
    p.tangentialAccel = RandRange(tangentialAccelMin, tangentialAccelMax);

    // Rates reach the end values at the end of the life; a life of 0 or less ends at the next
    // step and gets no rates.
    const float invLife = p.life > 0 ? 1.0f / p.life : 0.0f;
    // The start size is drawn between sizeStart and sizeVar of the way to sizeEnd, and the rate
    // closes the rest of the gap over the life. Start 1, end 3, sizeVar 0.5 and life 2 can draw
    // 1.5, giving a rate of 0.75 per second; spin works the same way.
    p.size = RandRange(sizeStart, sizeStart + (sizeEnd - sizeStart) * sizeVar);
    p.sizeRate = (sizeEnd - p.size) * invLife;
    p.spin = RandRange(spinStart, spinStart + (spinEnd - spinStart) * spinVar);
    p.spinRate = (spinEnd - p.spin) * invLife;

    const int startCount = static_cast<int>(startColours.size());
    const int endCount = static_cast<int>(endColours.size());
    // With lists of equal size the end colour takes the start colour's index, so the colours pair
    // up; otherwise the end colour is drawn on its own. An index equal to the count, from a top
    // draw, folds to 0.
    int i = static_cast<int>(Rand01() * static_cast<float>(startCount));
    if (i >= startCount) i = 0;
    int j = i;
    if (startCount != endCount) {
        j = static_cast<int>(Rand01() * static_cast<float>(endCount));
        if (j >= endCount) j = 0;
    }
    ColourF& from = startColours[i];
    ColourF& to = endColours[j];
    // The alphas are floored at 0.005 in the stored lists themselves, so the change lasts for
    // later births too.
    from.alpha = std::max(from.alpha, 0.005f);
    to.alpha = std::max(to.alpha, 0.005f);
    p.red = from.red + (to.red - from.red) * colourVar * Rand01();
    p.green = from.green + (to.green - from.green) * colourVar * Rand01();
    p.blue = from.blue + (to.blue - from.blue) * colourVar * Rand01();
    p.alpha = from.alpha + (to.alpha - from.alpha) * alphaVar * Rand01();
    p.redRate = (to.red - p.red) * invLife;
    p.greenRate = (to.green - p.green) * invLife;
    p.blueRate = (to.blue - p.blue) * invLife;
    p.alphaRate = (to.alpha - p.alpha) * invLife;

    Velm::Rect rect;
    // Without rectangles the whole image is used. Otherwise a rectangle is picked at random, or in
    // turn through the counter shared by every system, which restarts at 0 when it lies outside
    // this system's list.
    if (textureRects.empty()) {
        if (image != nullptr) rect = Velm::Rect(0, 0, image->GetWidth(), image->GetHeight());
    } else if (randomRect) {
        rect = textureRects[plat::CrtRand() % static_cast<int>(textureRects.size())];
    } else {
        if (gNextRect < 0 || gNextRect >= static_cast<int>(textureRects.size())) gNextRect = 0;
        rect = textureRects[gNextRect++];
    }
    p.rectX = static_cast<float>(rect.x);
    p.rectY = static_cast<float>(rect.y);
    p.rectWidth = static_cast<float>(rect.width);
    p.rectHeight = static_cast<float>(rect.height);
}

// Draws nothing without an image. The tint flag and draw mode of g are saved here and put back
// after the loop.
void SimpleParticleSystem_t::Draw(Velm::Graphics* g) {
    if (image == nullptr) return;
    const bool wasTinting = g->GetTintImages();
    const int oldMode = g->GetDrawMode();
    g->SetTintImages(true);
    g->SetDrawMode(drawMode);
    const bool use3D = EngineHooks::Is3DAccelerated();
    for (int i = 0; i < particleCount; ++i) {
        const Particle& p = particles[i];
        const Velm::Rect rect(static_cast<int>(p.rectX), static_cast<int>(p.rectY), static_cast<int>(p.rectWidth),
                              static_cast<int>(p.rectHeight));
        // In 64 bits: a rectangle from the file may end beyond the largest int.
        if (int64_t{rect.x} + rect.width > image->GetWidth() || int64_t{rect.y} + rect.height > image->GetHeight())
            continue;
        Velm::Transform t;
        t.Scale(p.size, p.size);
        // The angle is spin times age; when that product is 0 the rotation is skipped.
        if (p.spin * p.age != 0) t.Rotate(p.spin * p.age);
        t.Translate(drawOffsetX + p.x, p.y + drawOffsetY);
        // Channels outside 0..1 are clamped so they cannot spill into their neighbours.
        const unsigned argb = static_cast<unsigned>(ToChannel(p.alpha)) << 24 |
                              static_cast<unsigned>(ToChannel(p.red)) << 16 |
                              static_cast<unsigned>(ToChannel(p.green)) << 8 | static_cast<unsigned>(ToChannel(p.blue));
        g->SetColor(Velm::Color(static_cast<int>(argb)));
        if (use3D)
            g->DrawImageTransformF(image, t, rect, 0, 0);
        else
            g->DrawImageTransform(image, t, rect, 0, 0);
    }
    g->SetTintImages(wasTinting);
    g->SetDrawMode(oldMode);
}
