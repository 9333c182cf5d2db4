// Fuzz target: arbitrary bytes as an effect file, played the way the game plays its effects.
// The emitter system is loaded, updated, advanced and drawn every tick (as the board's bursts
// and the level-complete tally are), with a listener told each emitter's progress; the
// flat-key system is fired, updated, advanced and drawn as the high-score screen does with its
// "Default" section. An image an effect names is one small texture that the system borrows,
// as the game's bound resources are, or, for a name with a ".png" in it, a new image the
// system owns, as an image file is; drawing and the image-mask shape run too. Each input plays
// a bounded number of ticks, particles and drawn particles, into a small memory image: a file
// may ask for many emitters of 10000 particles each, as large as it likes, which the game
// would draw (slowly) too. Seeded with the shipped effects and with small effects that use
// every key of every section (corpus/fuzz_engine_particles_effect).

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/EngineHooks.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/SimpleParticleSystem.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "tests/engine/anim/AnimTestSupport.h"

namespace {

// The file readers take a path: the input is written to the working folder first.
const char* const kInputFile = "fuzz_engine_particles_effect.ini";
// Ticks of 10 ms each system plays at most (the shipped effects last 60 to 140), emitters
// played (the shipped effects have one each), particles updated over all ticks, and particles
// drawn.
constexpr int kTicks = 150;
constexpr size_t kEmitters = 8;
constexpr size_t kUpdatedParticles = 100000;
constexpr size_t kDrawnParticles = 4000;
// The drawing target and the effects' position at its centre.
constexpr int kWidth = 40;
constexpr int kHeight = 30;
// The high-score screen's steps of the flat-key system per second.
constexpr float kSimpleStepsPerSecond = 50.0f;

bool IsImageFile(const std::string& name) { return name.find(".png") != std::string::npos; }

// Hears every emitter's progress, as the level-complete tally does.
struct Progress : ParticleSystemListener {
    void OnEmitterProgress(int emitterIndex, float fraction) override {
        last = emitterIndex;
        sum += fraction;
    }
    int last = -1;
    float sum = 0;
};

struct Target {
    Target()
            : texture(animtest::MakeImage(16, 16, 0x80FFFFFF)),
              screen(animtest::MakeImage(kWidth, kHeight, 0xFF000000)) {
        // One clear blue pixel, which an image mask passes over: the mask's search runs too.
        texture->GetBits()[0] = 0x000000FF;
        texture->MarkBitsChanged();
        EngineHooks_t hooks;
        hooks.getResourceImage = [this](const std::string& name) -> Velm::Image* {
            return IsImageFile(name) ? nullptr : texture.get();
        };
        hooks.getImage = [](const std::string& name) -> Velm::Image* {
            return IsImageFile(name) ? animtest::MakeImage(4, 4, 0xFF8040FF) : nullptr;
        };
        SetEngineHooks(hooks);
    }
    std::unique_ptr<Velm::MemoryImage> texture;
    std::unique_ptr<Velm::MemoryImage> screen;
};

void PlayEmitters(Velm::Graphics& g) {
    ParticleSystem_t effect;
    effect.LoadFile(kInputFile);
    if (effect.emitters.size() > kEmitters) effect.emitters.resize(kEmitters);
    Progress progress;
    effect.SetListener(&progress);
    effect.SetPosition(kWidth / 2, kHeight / 2);
    size_t updated = 0, drawn = 0;
    for (int tick = 0; tick < kTicks && updated < kUpdatedParticles && !effect.Update(); ++tick) {
        // Smooth updating advances by parts of a tick between the updates.
        effect.Advance(0.5f);
        effect.Advance(0.5f);
        size_t live = 0;
        for (const auto& emitter : effect.emitters) live += emitter->particles.size();
        updated += live;
        if (drawn + live <= kDrawnParticles) {
            effect.Draw(&g);
            drawn += live;
        }
    }
}

void PlaySimple(Velm::Graphics& g, Velm::Image* texture) {
    SimpleParticleSystem_t burst(kInputFile, kSimpleStepsPerSecond);
    burst.FireAt(kWidth / 2, kHeight / 2);
    burst.SetImage(texture);
    size_t drawn = 0;
    for (int tick = 0; tick < kTicks; ++tick) {
        burst.Update();
        burst.Advance(1.0f);
        const size_t live = static_cast<size_t>(burst.particleCount);
        if (drawn + live <= kDrawnParticles) {
            burst.Draw(&g);
            drawn += live;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Target* target = new Target();
    {
        std::ofstream out(kInputFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Velm::Graphics g(target->screen.get());
    PlayEmitters(g);
    PlaySimple(g, target->texture.get());
    return 0;
}
