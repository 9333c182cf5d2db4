// The content check of the particle effects: every shipped effect file is run with the game's
// own effect code, update by update as the game runs it (100 updates a second, each one Update
// and one Advance of one tick), from the middle of the 1024 x 768 screen. A file is refused when
// a player would not see it: its particles never reach a visible alpha, or they leave the
// screen (or fade, or are dropped) within a few frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/particles/ParticleEmitter.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/SimpleParticleSystem.h"
#include "engine/util/IniFile.h"
#include "game/shell/screens/HighScoresDialog.h"
#include "tests/content/ContentTree.h"
#include "tests/platform/TempDir.h"

using namespace contenttest;

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr float kTick = 0.01f;  // seconds per update
// Alpha from which a particle shows on the game's dark backgrounds (an eighth of full).
constexpr int kVisibleAlpha = 32;
// A particle is seen, on average, at least this long (fifteen frames at 60 a second); the
// effects that nobody saw were gone within one to fourteen updates, the shortest shipped one
// shows its particles for 0.45 s.
constexpr float kLeastSeenSeconds = 0.25f;
// Endless effects are watched this long.
constexpr int kMostTicks = 1000;

bool OnScreen(float x, float y) { return x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight; }

// What a run of one effect showed.
struct Seen {
    int born = 0;
    int highestAlpha = 0;
    // Particle updates with a visible alpha, anywhere, and on the screen.
    long visibleTicks = 0;
    long seenTicks = 0;

    void Look(float x, float y, int alpha) {
        highestAlpha = std::max(highestAlpha, alpha);
        if (alpha < kVisibleAlpha) return;
        ++visibleTicks;
        if (OnScreen(x, y)) ++seenTicks;
    }
    float SeenSeconds() const {
        return born > 0 ? static_cast<float>(seenTicks) * kTick / static_cast<float>(born) : 0;
    }
    float VisibleSeconds() const {
        return born > 0 ? static_cast<float>(visibleTicks) * kTick / static_cast<float>(born) : 0;
    }
};

// An emitter effect (an "Item" section per emitter), as the board and the level-complete
// dialog run it: placed, then Update and Advance (1) every update until it is done.
Seen RunEffect(const std::string& file) {
    ParticleSystem_t effect;
    effect.LoadFile(file);
    effect.SetPosition(kScreenWidth / 2.0f, kScreenHeight / 2.0f);
    Seen seen;
    for (int tick = 0; tick < kMostTicks; ++tick) {
        const bool done = effect.Update();
        effect.Advance(1.0f);
        for (const auto& emitter : effect.emitters) {
            for (const EmitterParticle_t& p : emitter->particles) {
                // Born in this update: its first update has aged it once.
                if (p.age <= 1.5f * kTick) ++seen.born;
                seen.Look(p.x, p.y, p.colour.alpha);
            }
        }
        if (done) break;
    }
    return seen;
}

// The simple system of the high-score screen ("Default" section), at that screen's step rate:
// fired, then Advance (1) every update.
Seen RunSimple(const std::string& file) {
    SimpleParticleSystem_t system(file, Velm::HighScoresDialog::kBurstStepsPerSecond);
    system.FireAt(kScreenWidth / 2.0f, kScreenHeight / 2.0f);
    Seen seen;
    for (int tick = 0; tick < kMostTicks; ++tick) {
        const float before = system.accumulator;
        system.Advance(1.0f);
        const bool stepped = system.accumulator < before;
        for (int i = 0; i < system.particleCount; ++i) {
            const SimpleParticleSystem_t::Particle& p = system.particles[static_cast<size_t>(i)];
            if (stepped && p.age == 0.0f) ++seen.born;
            seen.Look(p.x, p.y, std::clamp(static_cast<int>(p.alpha * 255.0f), 0, 255));
        }
        if (system.IsStopped() && system.particleCount == 0) break;
    }
    return seen;
}

// Empty when a player sees the effect; else why not.
std::string Refusal(const Seen& seen) {
    char text[256];
    if (seen.born == 0) return "no particle is born";
    if (seen.highestAlpha < kVisibleAlpha) {
        std::snprintf(text, sizeof(text),
                      "its particles' alpha never reaches a visible value (highest %d of 255, %d needed)",
                      seen.highestAlpha, kVisibleAlpha);
        return text;
    }
    if (seen.SeenSeconds() < kLeastSeenSeconds) {
        std::snprintf(text, sizeof(text),
                      "a particle is seen on the screen for %.3f s on average (%.3f s visible anywhere), %.2f s "
                      "needed: it leaves the screen or fades within a few frames",
                      seen.SeenSeconds(), seen.VisibleSeconds(), kLeastSeenSeconds);
        return text;
    }
    return std::string();
}

bool IsSimpleSystem(const IniFile_t& ini) {
    for (auto s = ini.SectionsBegin(); s != ini.SectionsEnd(); ++s)
        if (s->first.find("Item") != std::string::npos) return false;
    return ini.FindSection("Default") != nullptr;
}

TEST(ContentParticles, EveryEffectIsSeenOnTheScreen) {
    int checked = 0;
    for (const std::string& file : ListFiles()) {
        if (file.rfind("particles/", 0) != 0) continue;
        SCOPED_TRACE(file);
        IniFile_t ini;
        ASSERT_TRUE(LoadIni(file, &ini));
        const Seen seen = IsSimpleSystem(ini) ? RunSimple(file) : RunEffect(file);
        const std::string refusal = Refusal(seen);
        EXPECT_TRUE(refusal.empty()) << file << ": " << refusal;
        std::printf("%s: %d born, alpha up to %d, seen %.2f s each on average\n", file.c_str(), seen.born,
                    seen.highestAlpha, seen.SeenSeconds());
        ++checked;
    }
    // The level-complete burst, the change tool's four flashes, the four removal bursts and
    // the high-score sparks.
    EXPECT_GE(checked, 10);
}

// The check itself refuses the faults it is there for, on files written here.
TEST(ContentParticles, RefusesAnInvisibleOrTooFastEffect) {
    struct Case {
        const char* why;
        const char* item;
        bool refused;
    };
    const std::string common =
            "Image=IMAGE_PARTICLES\nNUMBER=0,100;0.9,100;1,0\nLIFE=0,1\nEMISSION_RANGE=0,1\nSTART_SPREAD=0,6.2832\n";
    const Case cases[] = {
            {"alpha given from 0 to 1", "ALPHA=0,1;1,0\nVELOCITY=0,1\n", true},
            {"speeds given per second", "ALPHA=0,255;1,0\nVELOCITY=0,260\n", true},
            {"on the scale the code reads", "ALPHA=0,255;1,0\nVELOCITY=0,1\n", false},
    };
    const velmtest::TempDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string text = "[Main]\nTime=1\n[Item1]\n" + common + c.item;
        const std::string path = folder / (std::to_string(&c - cases) + ".ini");
        std::ofstream(path, std::ios::binary) << text;
        const std::string refusal = Refusal(RunEffect(path));
        EXPECT_EQ(!refusal.empty(), c.refused) << refusal;
    }
}

}  // namespace
