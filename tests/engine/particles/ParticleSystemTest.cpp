/*
 * Tests particle emitters read from one "Item" section, and whole effects loaded from files. The
 * Emitter helper parses INI text and fills in the life and tick an effect would give. Tests then
 * drive Update, Advance, SpawnParticle, Reset and SetPosition directly and inspect the particles.
 * EffectTest writes effect files into a temporary folder, supplies images through scoped hooks,
 * and plays them with ParticleSystem_t by Update, Advance and Draw. The checks cover particle
 * counts and caps, one-pass removal of dead particles, frame, extent, alpha and coordinate clamps,
 * progress reports, birth shapes, paths, drawing and each effect's own random sequence.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/particles/ParticleEmitter.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/util/IniFile.h"
#include "graphics/Graphics.h"
#include "platform/CrtRand.h"
#include "tests/engine/anim/AnimTestSupport.h"
#include "tests/platform/TempDir.h"

using animtest::WriteIni;

namespace {

// An emitter read from one "Item" section, with the life and tick the effect would give it.
std::unique_ptr<ParticleEmitter_t> Emitter(const std::vector<std::string>& keys, float life = 2.0f) {
    // Emission range 1 (every particle NUMBER asks for) unless the keys say otherwise.
    std::string text = "[Item1]\r\nEMISSION_RANGE=0,1\r\n";
    for (const std::string& k : keys) text += k + "\r\n";
    IniFile_t ini;
    ini.Parse(text.data(), text.size(), true);
    auto emitter = std::make_unique<ParticleEmitter_t>();
    emitter->LoadItem(ini.GetSection("Item1"));
    // Loading an item leaves life and tick size to the effect. Here each Update ages a particle by
    // 0.01, so a life of 0.05 lasts 5 updates.
    emitter->life = life;
    emitter->ageStep = 0.01f;
    return emitter;
}

// Records every report in order; a fraction of exactly 1.0 marks an emitter's end.
struct Progress : ParticleSystemListener {
    void OnEmitterProgress(int emitterIndex, float fraction) override {
        indices.push_back(emitterIndex);
        fractions.push_back(fraction);
    }
    std::vector<int> indices;
    std::vector<float> fractions;
};

// NUMBER is the count kept alive: ten are born on the first update and no more while they live.
// Lowering it to 4 drops the six oldest, leaving the particles tagged 6 to 9 in their order.
TEST(ParticleEmitterTest, HoldsNumberAndDropsTheOldestWhenItFalls) {
    auto emitter = Emitter({"NUMBER=0,10", "EMISSION_RANGE=0,1", "LIFE=0,100"});
    emitter->Update();
    ASSERT_EQ(emitter->particles.size(), 10u);
    for (size_t i = 0; i < 10; ++i) emitter->particles[i].x = static_cast<float>(i);  // tag them, oldest first
    for (int i = 0; i < 5; ++i) emitter->Update();
    EXPECT_EQ(emitter->particles.size(), 10u);
    emitter->graphs[ParticleEmitter_t::NUMBER].AddKey(0, 4, true);
    emitter->Update();
    ASSERT_EQ(emitter->particles.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(emitter->particles[i].x, 6.0f + i);
}

// A particle record that counts how often one record is moved or copied over another.
struct CountedParticle {
    CountedParticle(float a, float l, int t) : age(a), life(l), tag(t) {}
    CountedParticle(const CountedParticle&) = default;
    // Only assignment counts. The defaulted copy constructor, used when the vector is filled, does
    // not, so moves measures the shuffling DropDead does.
    CountedParticle& operator=(const CountedParticle& other) {
        ++moves;
        age = other.age;
        life = other.life;
        tag = other.tag;
        return *this;
    }
    float age;
    float life;
    int tag;
    // Shared by all records and reset before each case.
    static inline long moves = 0;
};

// An effect whose particles die at birth makes and drops a full set every update: dropping them
// one at a time moved the rest each time, some fifty million moves per update for 10000.
TEST(ParticleEmitterTest, DeadParticlesGoInOnePassKeepingTheOrder) {
    constexpr int kCount = ParticleEmitter_t::kMaxParticles;
    struct Case {
        const char* why;
        bool (*dead)(int tag);
    };
    const Case cases[] = {
            {"every one", [](int) { return true; }},
            {"every other one", [](int tag) { return tag % 2 == 0; }},
            {"the oldest only", [](int tag) { return tag == 0; }},
            {"none", [](int) { return false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<CountedParticle> list;
        std::vector<int> survivors;
        for (int tag = 0; tag < kCount; ++tag) {
            // Age 1.0 against a life of 1.0 marks a particle dead; age 0.5 leaves it alive.
            list.emplace_back(c.dead(tag) ? 1.0f : 0.5f, 1.0f, tag);
            if (!c.dead(tag)) survivors.push_back(tag);
        }
        CountedParticle::moves = 0;
        ParticleEmitter_t::DropDead(list);
        // A single pass moves each survivor at most once, so there are no more than kCount
        // assignments, however many die.
        EXPECT_LE(CountedParticle::moves, kCount);
        std::vector<int> kept;
        for (const CountedParticle& p : list) kept.push_back(p.tag);
        // Survivors keep their order, oldest first.
        EXPECT_EQ(kept, survivors);
    }
}

// A huge NUMBER is cut to kMaxParticles; a negative or NaN one gives no particles.
TEST(ParticleEmitterTest, AbsurdNumbersAreCapped) {
    struct Case {
        const char* why;
        const char* number;
        size_t alive;
    };
    const Case cases[] = {
            {"a billion", "NUMBER=0,1e9", ParticleEmitter_t::kMaxParticles},
            {"negative", "NUMBER=0,-50", 0},
            {"not a number", "NUMBER=0,nan", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto emitter = Emitter({c.number, "LIFE=0,10"});
        emitter->Update();
        EXPECT_EQ(emitter->particles.size(), c.alive);
    }
}

// A frame count near the largest int made a random first frame a float beyond the int range
// (no defined result), once in 32768 draws: the count is held within 0..kMaxFrames as it is
// read. 10000 particles are born every third update, 70000 in all.
TEST(ParticleEmitterTest, RandomFramesOfAnyFrameCountLieWithinIt) {
    struct Case {
        const char* why;
        const char* count;
        int held;
    };
    const Case cases[] = {
            {"the largest int", "FramesCount=2147483647", ParticleEmitter_t::kMaxFrames},
            {"the smallest int", "FramesCount=-2147483648", 0},
            {"a few", "FramesCount=7", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // LIFE 0.015 at a tick of 0.01 lives two updates. Batches of 10000 are born on updates 0,
        // 3, ..., 18: seven batches, each seen on two updates, 140000 sightings in all.
        auto emitter = Emitter({c.count, "RandomFrame=1", "FrameDelay=1", "NUMBER=0,10000", "LIFE=0,0.015"});
        // The count read is held to 0..kMaxFrames, so the largest int becomes kMaxFrames and a
        // negative one becomes 0.
        EXPECT_EQ(emitter->framesCount, c.held);
        int highest = 0, outside = 0;
        size_t seen = 0;
        for (int tick = 0; tick < 20; ++tick) {
            emitter->Update();
            for (const EmitterParticle_t& p : emitter->particles) {
                // A held count of 0 still allows frame 0, hence the max with 1.
                outside += p.frame < 0 || p.frame >= std::max(c.held, 1) ? 1 : 0;
                highest = std::max(highest, p.frame);
            }
            seen += emitter->particles.size();
        }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(seen, 140000u);  // each lives two updates
        // Spread over the whole count, not held at its start.
        EXPECT_GE(highest, c.held / 2);
    }
}

TEST(ParticleEmitterTest, ListenerHearsTheProgressAndTheEndOnce) {
    struct Case {
        const char* why;
        const char* neverEnding;
        int ends;
    };
    const Case cases[] = {{"finite", "NeverEnding=0", 1}, {"never ending", "NeverEnding=1", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // NUMBER 0 makes no particles, so only the emitter's 5-update life decides when it ends;
        // 100 updates run well past it.
        auto emitter = Emitter({c.neverEnding, "NUMBER=0,0"}, 0.05f);
        Progress progress;
        emitter->listener = &progress;
        emitter->index = 3;
        for (int i = 0; i < 100; ++i) emitter->Update();
        int ends = 0;
        for (float f : progress.fractions) ends += f == 1.0f ? 1 : 0;
        EXPECT_EQ(ends, c.ends);
        EXPECT_EQ(emitter->finished, c.ends == 1);
        EXPECT_EQ(progress.indices.front(), 3);
        // The second report, 0.2, is one 0.01 step out of the life of 0.05.
        EXPECT_FLOAT_EQ(progress.fractions[1], 0.2f);
    }
}

TEST(ParticleEmitterTest, EmitterWaitsForItsParticlesBeforeFinishing) {
    // Three particles living 0.2, that is 20 updates, outlast the emitter's 0.05. The emitter
    // reports finished only once all of them have died.
    auto emitter = Emitter({"NUMBER=0,3", "LIFE=0,0.2"}, 0.05f);
    int updates = 0;
    while (!emitter->finished && updates < 1000) {
        emitter->Update();
        ++updates;
    }
    EXPECT_TRUE(emitter->finished);
    EXPECT_GT(updates, 20);  // the last particles lived on after the emitter's 5 ticks
    EXPECT_TRUE(emitter->particles.empty());
}

TEST(ParticleEmitterTest, OutlineShapeGoesRoundTheSides) {
    // Shape 2 places particles on the outline of a WIDTH x HEIGHT box centred on the emitter,
    // taking the sides in turn. At (100,100), a 40 x 20 box has its top at 90, right at 120,
    // bottom at 110 and left at 80.
    auto emitter = Emitter({"Shape=2", "NUMBER=0,8", "WIDTH=0,40", "HEIGHT=0,20", "LIFE=0,10"});
    emitter->Reset(100, 100);
    emitter->Update();
    ASSERT_EQ(emitter->particles.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const EmitterParticle_t& p = emitter->particles[i];
        switch (i % 4) {
            case 0: EXPECT_EQ(p.y, 90); break;   // top
            case 1: EXPECT_EQ(p.x, 120); break;  // right
            case 2: EXPECT_EQ(p.y, 110); break;  // bottom
            default: EXPECT_EQ(p.x, 80); break;  // left
        }
    }
}

TEST(ParticleEmitterTest, EllipseOutlineAndDeltaAngles) {
    // Shape 3 puts particles on the ellipse with half axes 50 and 30 around (0,0), so (x/50)² +
    // (y/30)² stays near 1, with some slack below.
    auto ring = Emitter({"Shape=3", "NUMBER=0,50", "WIDTH=0,100", "HEIGHT=0,60", "LIFE=0,10"});
    ring->Reset(0, 0);
    ring->Update();
    for (const EmitterParticle_t& p : ring->particles) {
        const float r = p.x * p.x / (50.0f * 50) + p.y * p.y / (30.0f * 30);
        EXPECT_LE(r, 1.01f);
        EXPECT_GE(r, 0.8f);
    }
    // With UseDeltaAngle the directions are spaced by START_DIRECTION divided by NUMBER, here 2π /
    // 4.
    auto fan = Emitter({"UseDeltaAngle=1", "NUMBER=0,4", "START_DIRECTION=0,6.2831853", "LIFE=0,10"});
    fan->Update();
    ASSERT_EQ(fan->particles.size(), 4u);
    EXPECT_NEAR(fan->particles[1].dirX, 0.0f, 1e-5);  // a quarter turn each
    EXPECT_NEAR(fan->particles[1].dirY, 1.0f, 1e-5);
    auto noNumber = Emitter({"UseDeltaAngle=1", "NUMBER=0,0", "START_DIRECTION=0,1"});
    noNumber->SpawnParticle(1.0f);  // NUMBER 0 leaves the step alone instead of dividing by it
    EXPECT_TRUE(std::isfinite(noNumber->particles[0].dirX));
}

TEST(ParticleEmitterTest, MaskShapeSearchesOpaquePixelsAndGivesUp) {
    std::unique_ptr<Velm::MemoryImage> mask(
            animtest::MakeImage(2, 2, 0x000000FF));  // transparent blue: no pixel qualifies
    auto emitter = Emitter({"Shape=1", "NUMBER=0,3", "WIDTH=0,40", "HEIGHT=0,40", "LIFE=0,10"});
    emitter->Reset(70, 80);
    emitter->Update();  // no shape image: born at the origin
    ASSERT_EQ(emitter->particles.size(), 3u);
    EXPECT_EQ(emitter->particles[0].x, 0);
    emitter->Reset(70, 80);
    emitter->shapeImage = mask.get();
    emitter->Update();  // a mask without a usable pixel: the search ends at the emitter
    ASSERT_EQ(emitter->particles.size(), 3u);
    EXPECT_EQ(emitter->particles[0].x, 70);
    EXPECT_EQ(emitter->particles[0].y, 80);
    // Pixels are stored row by row, so index 3 of a 2 x 2 image is (1,1). Its top byte, the alpha,
    // is now opaque, which makes it the only candidate.
    mask->GetBits()[3] = 0xFF000000;  // only pixel (1, 1) qualifies
    mask->MarkBitsChanged();
    emitter->Reset(70, 80);
    emitter->Update();
    for (const EmitterParticle_t& p : emitter->particles) {
        EXPECT_EQ(p.x, 70);  // 70 + trunc(1/2 x 40) - 20
        EXPECT_EQ(p.y, 80);
    }
}

TEST(ParticleEmitterTest, AdvanceMovesByVelocityAndWeightPerTick) {
    // Advance(2) covers two ticks: 2 x 2 = 4 px along the direction, and 2 x 0.5 = 1 px of weight
    // added to y.
    auto emitter = Emitter({"NUMBER=0,1", "LIFE=0,10", "VELOCITY=0,2", "START_DIRECTION=0,1.5707964", "WEIGHT=0,0.5"});
    emitter->Reset(10, 10);
    emitter->Update();
    ASSERT_EQ(emitter->particles.size(), 1u);
    const float x0 = emitter->particles[0].x, y0 = emitter->particles[0].y;
    emitter->Advance(2);
    EXPECT_NEAR(emitter->particles[0].x, x0 + 4, 1e-3);  // direction 90 degrees is to the right
    EXPECT_NEAR(emitter->particles[0].y, y0 + 1, 1e-3);
    // Moving the emitter 10 px with true drags its live particles along: x0 + 4 + 10.
    emitter->SetPosition(20, 10, true);
    EXPECT_NEAR(emitter->particles[0].x, x0 + 14, 1e-3);
}

// Each Effect call writes a new numbered file in the temporary folder, so no case reads a file
// left by an earlier one; hooks supplies the images the effects name.
class EffectTest : public ::testing::Test {
protected:
    std::string Effect(const std::vector<std::string>& lines) {
        const std::string path = dir / ("effect" + std::to_string(++files) + ".ini");
        WriteIni(path, lines);
        return path;
    }
    velmtest::TempDir dir;
    animtest::ScopedHooks hooks;
    int files = 0;
};

TEST_F(EffectTest, LoadsEmittersImagesAndPaths) {
    std::unique_ptr<Velm::MemoryImage> spark(animtest::MakeImage(16, 8));
    // spark is a resource image that the effect borrows. glow.png is known to the hooks only by
    // its file size and is loaded as a file image.
    hooks.resources["spark"] = spark.get();
    hooks.fileSizes["files/glow.png"] = {32, 32};
    const std::string path = Effect({"[Main]",
                                     "X=5",
                                     "Y=6",
                                     "Time=1.5",
                                     "[Item2]",
                                     "EMISSION_RANGE=0,1",
                                     "Image=files/glow.png",
                                     "TextRect=0,0,8,8",
                                     "LineIndex=0",
                                     "TrMoveItems=1",
                                     "[Item1]",
                                     "EMISSION_RANGE=0,1",
                                     "Image=spark",
                                     "LineIndex=4",
                                     "[Line1]",
                                     "Type=3",
                                     "Points=1.0;0;0,0,100,0,",
                                     "[Line2]",
                                     "Type=9",
                                     "[Other]",
                                     "Image=spark"});
    ParticleSystem_t effect;
    effect.LoadFile(path);
    EXPECT_EQ(effect.x, 5);
    EXPECT_EQ(effect.time, 1.5f);
    ASSERT_EQ(effect.emitters.size(), 2u);
    ParticleEmitter_t& first = *effect.emitters[0];  // Item1 sorts first
    ParticleEmitter_t& second = *effect.emitters[1];
    EXPECT_EQ(first.texture, spark.get());
    EXPECT_EQ(first.textureRect, Velm::Rect(0, 0, 16, 8));  // the whole texture
    EXPECT_EQ(first.path, nullptr);                         // index out of range
    // Main's Time becomes each emitter's life, and its X becomes each emitter's position.
    EXPECT_EQ(first.life, 1.5f);
    EXPECT_EQ(first.x, 5);
    ASSERT_NE(second.texture, nullptr);
    EXPECT_EQ(second.textureRect, Velm::Rect(0, 0, 8, 8));
    ASSERT_EQ(effect.paths.size(), 1u);  // Type 9 makes no path
    EXPECT_EQ(second.path, effect.paths[0].get());
    // TrMoveItems=1 turns on dragParticles.
    EXPECT_TRUE(second.dragParticles);
    // An image read from a file is owned by the effect; a resource image is only borrowed.
    EXPECT_TRUE(effect.images["files/glow.png"].owned);
    EXPECT_FALSE(effect.images["spark"].owned);
    EXPECT_EQ(hooks.getImageCalls, 1);  // each name once
    // The local spark is destroyed before the fixture's hooks, so its pointer is taken out of the
    // map first.
    hooks.resources.erase("spark");
}

TEST_F(EffectTest, EmitterTravelsOnItsPath) {
    const std::string path =
            Effect({"[Main]", "Time=1", "[Item1]", "EMISSION_RANGE=0,1", "NUMBER=0,1", "LIFE=0,10", "LineIndex=0",
                    "TRAJECTORY_SPEED=0,1", "[Line1]", "Type=3", "Points=1.0;0;0,0,100,0,"});
    ParticleSystem_t effect;
    effect.LoadFile(path);
    effect.SetPosition(0, 0);
    // After 50 updates the emitter is near x = 49, about halfway along the 100-px polyline and
    // still on y = 0.
    for (int i = 0; i < 50; ++i) {
        effect.Update();
        effect.Advance(1);
    }
    EXPECT_NEAR(effect.emitters[0]->x, 49, 1);
    EXPECT_EQ(effect.emitters[0]->y, 0);
}

TEST_F(EffectTest, MissingFileIsDoneAtOnce) {
    ParticleSystem_t effect;
    effect.LoadFile(dir / "nothing.ini");
    EXPECT_TRUE(effect.emitters.empty());
    // An effect with no emitters reports done on its first Update.
    EXPECT_TRUE(effect.Update());
    EXPECT_TRUE(effect.IsDone());
}

TEST_F(EffectTest, FinishesWhenEveryEmitterHasFinished) {
    // Item2 has NUMBER 0 and ends on its life alone; Item1 ends after its short-lived particles
    // die. Each reports 1.0 once, two ends in all.
    const std::string path = Effect({"[Main]", "Time=0.1", "[Item1]", "EMISSION_RANGE=0,1", "NUMBER=0,2", "LIFE=0,0.05",
                                     "[Item2]", "NUMBER=0,0"});
    ParticleSystem_t effect;
    effect.LoadFile(path);
    Progress progress;
    effect.SetListener(&progress);
    effect.SetPosition(10, 10);
    int updates = 0;
    while (!effect.Update() && updates < 1000) ++updates;
    EXPECT_TRUE(effect.IsDone());
    EXPECT_LT(updates, 100);
    int ends = 0;
    for (size_t i = 0; i < progress.fractions.size(); ++i) ends += progress.fractions[i] == 1.0f ? 1 : 0;
    EXPECT_EQ(ends, 2);
}

// Building and running effects used to reseed the runtime's shared generator, so every later
// deal and shuffle of the game followed a fixed sequence.
TEST_F(EffectTest, EffectsLeaveTheGamesRandomSequenceAlone) {
    const std::string path = Effect({"[Main]", "[Item1]", "EMISSION_RANGE=0,1", "NUMBER=0,20", "LIFE=0,1",
                                     "LIFE_VAR=0,0.5", "WIDTH=0,50", "HEIGHT=0,50", "AngleType=1", "START_SPREAD=0,3"});
    // Two draws are recorded after seeding, the seed is set again, and the effect is run. If the
    // effect drew from or reseeded the runtime's generator, the next two draws would differ.
    plat::CrtSrand(4242);
    const int a = plat::CrtRand();
    const int b = plat::CrtRand();
    plat::CrtSrand(4242);
    {
        ParticleSystem_t effect;
        effect.LoadFile(path);
        effect.SetPosition(100, 100);
        for (int i = 0; i < 50; ++i) {
            effect.Update();
            effect.Advance(1);
        }
    }
    EXPECT_EQ(plat::CrtRand(), a);
    EXPECT_EQ(plat::CrtRand(), b);
}

TEST_F(EffectTest, EveryEffectReplaysTheSameParticles) {
    const std::string path =
            Effect({"[Main]", "[Item1]", "EMISSION_RANGE=0,1", "NUMBER=0,30", "LIFE=0,1", "LIFE_VAR=0,0.5",
                    "WIDTH=0,80", "HEIGHT=0,40", "VELOCITY=0,1", "START_SPREAD=0,6", "WEIGHT_VAR=0,0.3"});
    ParticleSystem_t one, two;
    one.LoadFile(path);
    // Both effects must replay identical particles even though the runtime's generator moves on
    // between the two loads.
    plat::CrtRand();  // the game's generator moving on in between changes nothing
    two.LoadFile(path);
    one.SetPosition(50, 50);
    two.SetPosition(50, 50);
    for (int i = 0; i < 40; ++i) {
        one.Update();
        two.Update();
        one.Advance(1);
        two.Advance(1);
    }
    ASSERT_EQ(one.emitters[0]->particles.size(), two.emitters[0]->particles.size());
    for (size_t i = 0; i < one.emitters[0]->particles.size(); ++i) {
        EXPECT_EQ(one.emitters[0]->particles[i].x, two.emitters[0]->particles[i].x);
        EXPECT_EQ(one.emitters[0]->particles[i].y, two.emitters[0]->particles[i].y);
    }
}

// Birth-area sizes and alphas beyond what an int holds used to be converted all the same (no
// defined result); they are held to what drawing can use. Each effect is played to its end and
// drawn every tick into a memory image.
TEST_F(EffectTest, OutOfRangeExtentsAndAlphaAreClamped) {
    // The largest distance, on each axis, at which a particle may be born from the centre when a
    // size is held at kMaxExtent.
    constexpr float kHalf = ParticleEmitter_t::kMaxExtent / 2;
    struct Case {
        const char* why;
        std::vector<std::string> keys;
        float reachX, reachY;  // the farthest a particle may be born from the effect's position
        int alpha;
    };
    const Case cases[] = {
            {"height of three billion", {"HEIGHT=0,3000000000", "ALPHA=0,200"}, 0, kHalf, 200},
            {"width of minus three billion", {"WIDTH=0,-3e9", "ALPHA=0,200"}, kHalf, 0, 200},
            {"rectangle outline", {"Shape=2", "WIDTH=0,1e20", "HEIGHT=0,-1e20", "ALPHA=0,200"}, kHalf, kHalf, 200},
            {"ellipse outline", {"Shape=3", "WIDTH=0,5e9", "HEIGHT=0,5e9", "ALPHA=0,200"}, kHalf, kHalf, 200},
            {"image mask",
             {"Shape=1", "ShapeName=mask", "WIDTH=0,3e9", "HEIGHT=0,-3e9", "ALPHA=0,200"},
             kHalf,
             kHalf,
             200},
            {"sizes that are not numbers", {"WIDTH=0,nan", "HEIGHT=0,nan", "ALPHA=0,200"}, 0, 0, 200},
            {"alpha of ten billion", {"ALPHA=0,1e10"}, 0, 0, 255},
            {"alpha of minus ten billion", {"ALPHA=0,-1e10"}, 0, 0, 0},
            {"alpha that is not a number", {"ALPHA=0,nan"}, 0, 0, 0},
            // A lone carriage return leaves a colour's hex value in the alpha graph: 4.3e9.
            {"colour carried into the alpha graph", {"ALPHA=0,\r0xFFFFFFFF"}, 0, 0, 255},
    };
    hooks.resources["spark"] = animtest::MakeImage(8, 8);
    hooks.resources["mask"] = animtest::MakeImage(4, 4);
    std::unique_ptr<Velm::MemoryImage> screen(animtest::MakeImage(1024, 768, 0xFF000000));
    Velm::Graphics g(screen.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::string> lines = {
                "[Main]",      "Time=0.2",   "[Item1]",  "Image=spark",        "EMISSION_RANGE=0,1",
                "NUMBER=0,50", "LIFE=0,0.1", "SIZE=0,1", "COLOR=0,0xFFFFFFFF", "Intense=1"};
        // Each case's keys follow the shared keys in Item1.
        lines.insert(lines.end(), c.keys.begin(), c.keys.end());
        ParticleSystem_t effect;
        effect.LoadFile(Effect(lines));
        ASSERT_EQ(effect.emitters.size(), 1u);
        effect.SetPosition(512, 384);
        float farthestX = 0, farthestY = 0;
        int ticks = 0, alive = 0;
        // The loop ends when Update returns true; the 1000-tick bound makes an effect that never
        // ends fail the test instead of hanging.
        for (; ticks < 1000 && !effect.Update(); ++ticks) {
            effect.Advance(1);
            effect.Draw(&g);
            for (const EmitterParticle_t& p : effect.emitters[0]->particles) {
                farthestX = std::max(farthestX, std::fabs(p.x - 512));
                farthestY = std::max(farthestY, std::fabs(p.y - 384));
                // Every live particle carries the clamped alpha: above 255 gives 255, while below
                // 0 or NaN gives 0.
                EXPECT_EQ(p.colour.alpha, c.alpha);
                ++alive;
            }
        }
        EXPECT_LT(ticks, 1000);
        EXPECT_GT(alive, 0);
        EXPECT_LE(farthestX, c.reachX);
        EXPECT_LE(farthestY, c.reachY);
        // Held at the limit, not dropped to nothing.
        EXPECT_GE(farthestX, c.reachX / 2);
        EXPECT_GE(farthestY, c.reachY / 2);
    }
}

// Path points near the ends of the int range overflowed as a path was built (the corners of
// the rectangle and the ellipse, the rectangle's perimeter) or walked (the polyline's
// direction, the positions on the polyline and the spline): every number of a path is held
// within +-kMaxCoordinate as it is read, and a speed beyond the float range walks no
// distance. Each effect travels its path, drawn every tick.
TEST_F(EffectTest, PathsOfAnyPointsAreHeldWithinReach) {
    // The bound checked against the emitter's position on every tick.
    constexpr float kReach = 2.0f * EmitterPath_t::kMaxCoordinate;
    struct Case {
        const char* why;
        const char* type;
        const char* points;
        const char* held;  // the path's text form once read
        const char* speed = "TRAJECTORY_SPEED=0,1;1,7";
    };
    // Each number is saved as held: above 32767 becomes 32767, below -32767 becomes -32767, and
    // 9999999999, beyond the int range, is read as 0. The last case keeps ordinary points but
    // walks them at a TRAJECTORY_SPEED of 1e39.
    const Case cases[] = {
            {"rectangle about the largest int", "Type=2", "Points=1,2147483647,2147483647,2147483647,2147483647",
             "1.000000,32767,32767,32767,32767"},
            {"rectangle of the largest int", "Type=2", "Points=1,0,0,2147483647,2147483647",
             "1.000000,0,0,32767,32767"},
            {"ellipse about the smallest int", "Type=1", "Points=3,-2147483648,0,2147483647,-2147483648",
             "3.000000,-32767,0,32767,-32767"},
            {"polyline across the int range", "Type=3", "Points=1;1;-2147483647,0,2147483647,0,0,2147483647,",
             "1.000000;1;-32767,0,32767,0,0,32767,"},
            {"polyline near the largest int", "Type=3", "Points=2;0;2147483000,5,2147483647,5,",
             "2.000000;0;32767,5,32767,5,"},
            {"spline near the largest int", "Type=0", "Points=1;0;2147483647,0,2147483647,100,0,-2147483648,",
             "1.000000;0;32767,0,32767,100,0,-32767,"},
            {"spline of numbers beyond the int range", "Type=0", "Points=1;0;9999999999,1,2,3,", "1.000000;0;0,1,2,3,"},
            {"rectangle walked at a speed beyond the float range", "Type=2", "Points=1,0,0,100,100",
             "1.000000,0,0,100,100", "TRAJECTORY_SPEED=0,1e39;1,1e39"},
    };
    hooks.resources["spark"] = animtest::MakeImage(8, 8);
    std::unique_ptr<Velm::MemoryImage> screen(animtest::MakeImage(64, 48, 0xFF000000));
    Velm::Graphics g(screen.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ParticleSystem_t effect;
        effect.LoadFile(Effect({"[Main]", "Time=1", "[Item1]", "Image=spark", "EMISSION_RANGE=0,1", "NUMBER=0,5",
                                "LIFE=0,0.5", "LineIndex=0", c.speed, "[Line1]", c.type, c.points}));
        ASSERT_EQ(effect.paths.size(), 1u);
        std::string text;
        effect.paths[0]->Save(text);
        // The saved text shows the numbers as they were held when read.
        EXPECT_EQ(text, c.held);
        effect.SetPosition(0, 0);
        int ticks = 0;
        for (; ticks < 200 && !effect.Update(); ++ticks) {
            effect.Advance(1);
            effect.Draw(&g);
            EXPECT_LE(std::fabs(effect.emitters[0]->x), kReach);
            EXPECT_LE(std::fabs(effect.emitters[0]->y), kReach);
        }
        // Extreme points must not cut the effect short; it still plays for more than 50 ticks.
        EXPECT_GT(ticks, 50);
    }
}

// Three particles with Intense=1 make six blits. Each particle is drawn in its own colour and
// alpha with draw mode 0, set by DrawAdditive=0, and then as a white glow at the same alpha with
// draw mode 1.
TEST_F(EffectTest, DrawsEachParticleAndItsGlow) {
    std::unique_ptr<Velm::MemoryImage> spark(animtest::MakeImage(8, 8));
    hooks.resources["spark"] = spark.get();
    const std::string path =
            Effect({"[Main]", "[Item1]", "EMISSION_RANGE=0,1", "Image=spark", "NUMBER=0,3", "LIFE=0,10", "SIZE=0,1",
                    "ALPHA=0,200", "COLOR=0,0xFF102030", "Intense=1", "DrawAdditive=0"});
    ParticleSystem_t effect;
    effect.LoadFile(path);
    effect.SetPosition(100, 100);
    effect.Update();
    animtest::RecordingImage dest;
    Velm::Graphics g(&dest);
    effect.Draw(&g);
    ASSERT_EQ(dest.blits.size(), 6u);
    EXPECT_EQ(dest.blits[0].color, Velm::Color(0x10, 0x20, 0x30, 200));
    EXPECT_EQ(dest.blits[0].drawMode, 0);
    EXPECT_EQ(dest.blits[1].color, Velm::Color(255, 255, 255, 200));
    EXPECT_EQ(dest.blits[1].drawMode, 1);
    EXPECT_FALSE(g.GetTintImages());  // state restored
    hooks.resources.erase("spark");
}

}  // namespace
