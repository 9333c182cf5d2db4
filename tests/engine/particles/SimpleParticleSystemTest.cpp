/*
 * Tests a particle system loaded from an ini file. The fixture writes each key list into a fresh
 * temporary file under a [Default] section, after a start and an end colour, and builds the system
 * on it. Each test then fires the system at a point, drives it with Step or Advance, and reads its
 * public fields: particle count, emission remainder, accumulator, texture rectangles and colours.
 * Drawing goes through a Graphics object onto a recording image, whose blits show what was drawn.
 * Image sizes and named resources come from hooks that a test fills before it builds the system.
 * The last test also runs the keyframed ParticleSystem_t on fixture effects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/particles/ParticleSystem.h"
#include "engine/particles/SimpleParticleSystem.h"
#include "graphics/Graphics.h"
#include "tests/engine/anim/AnimTestSupport.h"
#include "tests/platform/TempDir.h"

using animtest::WriteIni;

namespace {

// Holds the temporary directory, the hooks and a counter that gives every generated ini file its
// own name, so several systems in one test never share a file.
class SimpleSystemTest : public ::testing::Test {
protected:
    // Builds a system from the keys plus the default colours, because without colour keys nothing
    // is born. The default 50 steps per second gives steps of 0.02 s, and 0 means no fixed step.
    std::unique_ptr<SimpleParticleSystem_t> System(const std::vector<std::string>& keys, float stepsPerSecond = 50) {
        std::vector<std::string> lines = {"[Default]", "colColorStart=1,1,1,1", "colColorEnd=1,0,0,0.5"};
        lines.insert(lines.end(), keys.begin(), keys.end());
        // The counter is raised before use, so the first file is system1.ini and the next
        // system2.ini.
        const std::string path = dir / ("system" + std::to_string(++files) + ".ini");
        WriteIni(path, lines);
        return std::make_unique<SimpleParticleSystem_t>(path, stepsPerSecond);
    }
    velmtest::TempDir dir;
    // Tests set image file sizes and named resources here before constructing a system that needs
    // them.
    animtest::ScopedHooks hooks;
    int files = 0;
};

TEST_F(SimpleSystemTest, EmissionRemainderCarriesOver) {
    // 10 per second in steps of 0.02 s: 0.2 of a particle per step, one born every fifth step
    // (single-precision sums of 0.2 may reach 1 one step late).
    auto system = System({"nEmission=10", "fParticleLifeMin=100", "fParticleLifeMax=100"});
    system->FireAt(100, 100);
    std::vector<int> births;
    // Each step may add at most one particle, since 0.2 per step can never reach 2 at once.
    for (int step = 1; step <= 60; ++step) {
        const int before = system->particleCount;
        system->Step(0.02f);
        ASSERT_LE(system->particleCount - before, 1);
        if (system->particleCount > before) births.push_back(step);
    }
    // 60 steps at one birth every fifth step make 12 births; 11 leaves room for a late first
    // birth.
    ASSERT_GE(births.size(), 11u);
    EXPECT_GE(births[0], 5);
    EXPECT_LE(births[0], 6);
    for (size_t i = 1; i < births.size(); ++i) EXPECT_NEAR(births[i] - births[i - 1], 5, 1) << "birth " << i;
    // Only the fraction left over after births is kept between steps.
    EXPECT_LT(system->emissionRemainder, 1.0f);
}

TEST_F(SimpleSystemTest, NoMoreThanFiveHundredAlive) {
    // 100000 per second is 2000 per 0.02 s step, far above the cap, so the first step alone fills
    // the system to kMaxParticles.
    auto system = System({"nEmission=100000", "fParticleLifeMin=0.03", "fParticleLifeMax=0.03"});
    system->FireAt(0, 0);
    system->Step(0.02f);
    EXPECT_EQ(system->particleCount, SimpleParticleSystem_t::kMaxParticles);
    system->Step(0.02f);
    EXPECT_EQ(system->particleCount, SimpleParticleSystem_t::kMaxParticles);  // none born while full
    system->Step(0.02f);  // all 500 reach their life together: they die, then 500 new are born
    EXPECT_EQ(system->particleCount, SimpleParticleSystem_t::kMaxParticles);
    // Every survivor has age zero, so the old particles were removed before the new ones were born
    // in the same step.
    for (int i = 0; i < system->particleCount; ++i) EXPECT_EQ(system->particles[i].age, 0.0f);
}

TEST_F(SimpleSystemTest, AtMostOneFixedStepPerAdvance) {
    // With 50 per second and long lives, each 0.02 s step births exactly one particle, so the
    // count tells how many steps ran.
    auto system = System({"nEmission=50", "fParticleLifeMin=100", "fParticleLifeMax=100"});
    system->FireAt(0, 0);
    system->Advance(10);  // 0.1 s: one step of 0.02 s, the rest dropped
    EXPECT_EQ(system->particleCount, 1);
    // The time left after the one step is dropped, not saved for later steps.
    EXPECT_LT(system->accumulator, system->stepInterval);
    // The second argument 0 builds a system without a step rate.
    auto whole = System({"nEmission=50", "fParticleLifeMin=100", "fParticleLifeMax=100"}, 0);
    whole->FireAt(0, 0);
    whole->Advance(10);  // no step rate: one step of the whole 0.1 s, 5 particles (4.99999 in floats)
    EXPECT_NEAR(whole->particleCount, 5, 1);
}

TEST_F(SimpleSystemTest, LifetimeStopsEmissionAndTheParticlesRunOut) {
    // fLifetime=2 lasts 100 steps of 0.02 s, and each particle lives 0.5 s, which is 25 steps.
    auto system = System({"fLifetime=2", "nEmission=20", "fParticleLifeMin=0.5", "fParticleLifeMax=0.5"});
    EXPECT_TRUE(system->IsStopped());  // until fired
    system->FireAt(0, 0);
    EXPECT_FALSE(system->IsStopped());
    // 99 steps come to 1.98 s, still inside the lifetime.
    for (int i = 0; i < 99; ++i) system->Step(0.02f);
    EXPECT_FALSE(system->IsStopped());
    // Two more steps pass 2 s: emission stops, but particles born in the last 0.5 s are still
    // alive.
    for (int i = 0; i < 2; ++i) system->Step(0.02f);
    EXPECT_TRUE(system->IsStopped());
    EXPECT_GT(system->particleCount, 0);
    // 30 further steps (0.6 s) outlast the 0.5 s particle life.
    for (int i = 0; i < 30; ++i) system->Step(0.02f);
    EXPECT_EQ(system->particleCount, 0);
    EXPECT_FALSE(system->IsDone());  // the owner removes it; the system never sets done
}

TEST_F(SimpleSystemTest, TextureRectanglesSkipBadItems) {
    // Only items 0 and 2 yield rectangles: item 1 is not a number list, and items 4 and 5 are left
    // out, so the second entry is item 2.
    auto system = System({"TextureRect0=0,0,16,16", "TextureRect1=bad", "TextureRect2=16,0,16,16",
                          "TextureRect4=32,0,16,16", "TextureRect5=,1,2,3,"});
    ASSERT_EQ(system->textureRects.size(), 2u);
    EXPECT_EQ(system->textureRects[1], Velm::Rect(16, 0, 16, 16));
    // A number beyond the int range makes no rectangle (it is not wrapped to 16).
    auto wide = System({"TextureRect0=0,0,4294967312,16", "TextureRect1=8,8,8,8"});
    // The second item still loads after the first is rejected.
    ASSERT_EQ(wide->textureRects.size(), 1u);
    EXPECT_EQ(wide->textureRects[0], Velm::Rect(8, 8, 8, 8));
}

TEST_F(SimpleSystemTest, RectangleOutsideTheImageIsNeverDrawn) {
    // The default particle image is given a 16 by 16 size before construction.
    hooks.fileSizes["images/particles.png"] = {16, 16};
    // A 64-wide rectangle reaches past the 16-wide image, so no particle using it may be drawn.
    auto system = System({"TextureRect0=0,0,64,8", "nEmission=100"});
    ASSERT_NE(system->image, nullptr);  // the default image file, owned by the system
    // An 8 by 8 rectangle fits inside the image, and iDrawMode=1 must reach each blit.
    auto fits = System({"TextureRect0=0,0,8,8", "nEmission=100", "iDrawMode=1"});
    for (auto* s : {system.get(), fits.get()}) {
        s->FireAt(50, 50);
        // 100 per second over one 0.1 s step births ten particles.
        s->Step(0.1f);
        ASSERT_GT(s->particleCount, 0);
    }
    animtest::RecordingImage dest;
    Velm::Graphics g(&dest);
    system->Draw(&g);
    EXPECT_TRUE(dest.blits.empty());
    fits->Draw(&g);
    // One blit per live particle, with the system's draw mode on each.
    EXPECT_EQ(dest.blits.size(), static_cast<size_t>(fits->particleCount));
    EXPECT_EQ(dest.blits[0].drawMode, 1);
    // After drawing, the Graphics object still reports draw mode 0 and no tinting.
    EXPECT_EQ(g.GetDrawMode(), 0);
    EXPECT_FALSE(g.GetTintImages());
}

// The check of a texture rectangle against the image added its ends in int: one ending beyond
// the largest int overflowed (no defined result) instead of being left out.
TEST_F(SimpleSystemTest, RectangleEndingBeyondTheLargestIntIsNeverDrawn) {
    hooks.fileSizes["images/particles.png"] = {16, 16};
    // Each rectangle starts at 2000000000 and spans 2000000000 on one axis, so its end,
    // 4000000000, lies far past the 16-pixel image.
    auto system = System(
            {"TextureRect0=2000000000,0,2000000000,8", "TextureRect1=0,2000000000,8,2000000000", "nEmission=100"});
    ASSERT_EQ(system->textureRects.size(), 2u);
    system->FireAt(50, 50);
    system->Step(0.1f);
    ASSERT_GT(system->particleCount, 0);
    animtest::RecordingImage dest;
    Velm::Graphics g(&dest);
    system->Draw(&g);
    EXPECT_TRUE(dest.blits.empty());
}

// A rectangle number near the largest int became 2^31 in the particle's float copy, converted
// back to int when drawn (no defined result): the numbers are held within +-kMaxRectValue as
// they are read. The rectangle that ends beyond the image is never drawn.
TEST_F(SimpleSystemTest, RectangleNumbersAreHeldWithinReach) {
    constexpr int kMax = SimpleParticleSystem_t::kMaxRectValue;
    hooks.fileSizes["images/particles.png"] = {16, 16};
    // Rectangle 0 holds the largest int in every field and rectangle 1 the smallest in two fields;
    // both are read back as plus or minus kMaxRectValue.
    auto system = System({"TextureRect0=2147483647,2147483647,2147483647,2147483647",
                          "TextureRect1=-2147483648,0,8,-2147483648", "TextureRect2=0,0,8,8", "nEmission=500"});
    ASSERT_EQ(system->textureRects.size(), 3u);
    EXPECT_EQ(system->textureRects[0], Velm::Rect(kMax, kMax, kMax, kMax));
    EXPECT_EQ(system->textureRects[1], Velm::Rect(-kMax, 0, 8, -kMax));
    EXPECT_EQ(system->textureRects[2], Velm::Rect(0, 0, 8, 8));
    system->FireAt(50, 50);
    system->Step(0.1f);
    // 500 per second over 0.1 s gives 50 particles.
    ASSERT_EQ(system->particleCount, 50);
    animtest::RecordingImage dest;
    Velm::Graphics g(&dest);
    system->Draw(&g);
    int ending = 0;  // particles whose rectangle ends within the image
    // A particle whose rectX is kMax uses rectangle 0, which ends beyond the image; the others use
    // rectangle 1 or 2.
    for (int i = 0; i < system->particleCount; ++i) ending += system->particles[i].rectX != kMax ? 1 : 0;
    ASSERT_GT(ending, 0);
    // Both kinds must be present, or the blit count would prove nothing.
    ASSERT_LT(ending, system->particleCount);
    EXPECT_EQ(dest.blits.size(), static_cast<size_t>(ending));
    for (const animtest::Blit& blit : dest.blits) EXPECT_NE(blit.src, system->textureRects[0]);
}

// Colour channels far outside 0..1 (or not numbers) were converted to int before they were
// clamped: no defined result.
TEST_F(SimpleSystemTest, ChannelsBeyondTheirRangeAreClamped) {
    struct Case {
        const char* why;
        const char* colour;  // red, green, blue, alpha
        Velm::Color drawn;
    };
    // Each channel is clamped to 0..1, multiplied by 255 and cut to a whole number, so 0.5 draws
    // 127 and 0.2 draws 51; a NaN channel draws 0.
    const Case cases[] = {
            {"ten billion either way", "1e10,-1e10,0.5,1e10", Velm::Color(255, 0, 127, 255)},
            {"not numbers", "nan,1,nan,1", Velm::Color(0, 255, 0, 255)},
            {"in range", "0.2,0.4,0.6,0.8", Velm::Color(51, 102, 153, 204)},
    };
    hooks.fileSizes["images/particles.png"] = {16, 16};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string path = dir / ("colour" + std::to_string(++files) + ".ini");
        // Both variances are 0 and the start equals the end, so every particle carries exactly the
        // given colour whatever its age.
        WriteIni(path, {"[Default]", std::string("colColorStart=") + c.colour, std::string("colColorEnd=") + c.colour,
                        "fColorVar=0", "fAlphaVar=0", "nEmission=100", "fParticleLifeMin=10", "fParticleLifeMax=10"});
        SimpleParticleSystem_t system(path, 50);
        system.FireAt(50, 50);
        system.Step(0.1f);
        // 100 per second over 0.1 s gives ten particles.
        ASSERT_EQ(system.particleCount, 10);
        animtest::RecordingImage dest;
        Velm::Graphics g(&dest);
        system.Draw(&g);
        ASSERT_EQ(dest.blits.size(), 10u);
        for (const animtest::Blit& blit : dest.blits) EXPECT_EQ(blit.color, c.drawn);
    }
}

// Appear mode 2 (ellipse) with an axis of size 0 never left its loop: the game hung.
TEST_F(SimpleSystemTest, EllipseAreaWithAFlatAxis) {
    struct Case {
        const char* why;
        const char* sizeX;
        const char* sizeY;
        float halfX, halfY;
    };
    // Half of each size is the bound: a particle must lie within SizeX/2 and SizeY/2 of the firing
    // point.
    const Case cases[] = {
            {"no width", "SizeX=0", "SizeY=40", 0, 20},
            {"no height", "SizeX=40", "SizeY=0", 20, 0},
            {"a point", "SizeX=0", "SizeY=0", 0, 0},
            {"a proper ellipse", "SizeX=60", "SizeY=20", 30, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Speed 0 keeps each particle where it appeared, so its offset from the firing point is
        // the place the ellipse chose.
        auto system = System({"AppearMode=2", c.sizeX, c.sizeY, "nEmission=200", "fSpeedMin=0", "fSpeedMax=0",
                              "fParticleLifeMin=10", "fParticleLifeMax=10"});
        system->FireAt(100, 100);
        system->Step(0.1f);
        // 200 per second over 0.1 s gives 20 particles; reaching this line at all shows the
        // placing loop returned for a flat axis.
        ASSERT_EQ(system->particleCount, 20);
        for (int i = 0; i < system->particleCount; ++i) {
            const float dx = system->particles[i].x - 100, dy = system->particles[i].y - 100;
            // The 1e-4 margin allows for float rounding at the ellipse edge.
            EXPECT_LE(std::fabs(dx), c.halfX + 1e-4f);
            EXPECT_LE(std::fabs(dy), c.halfY + 1e-4f);
        }
    }
}

TEST_F(SimpleSystemTest, WithoutColoursNothingIsBorn) {
    const std::string path = dir / "bare.ini";
    // Only an emission rate and no colour keys, so no particle can be born.
    WriteIni(path, {"[Default]", "nEmission=100"});
    SimpleParticleSystem_t system(path, 50);
    system.FireAt(0, 0);
    system.Step(0.1f);
    EXPECT_EQ(system.particleCount, 0);
}

TEST_F(SimpleSystemTest, ScalarColourKeysAndDefaults) {
    const std::string path = dir / "scalar.ini";
    // A scalar key sets one channel of the start or end colour, and unset channels default to 1,
    // so green reads 1.
    WriteIni(path, {"[Default]", "colColorStartR=0.5", "colColorEndA=0", "fSpeedMin=3"});
    SimpleParticleSystem_t system(path, 50);
    ASSERT_EQ(system.startColours.size(), 1u);
    EXPECT_EQ(system.startColours[0].red, 0.5f);
    EXPECT_EQ(system.startColours[0].green, 1.0f);
    EXPECT_EQ(system.endColours[0].alpha, 0.0f);
    EXPECT_EQ(system.speedMin, 3.0f);
    // Unset keys take their defaults: speedMax 1 and emission 50, even though speedMin is set to
    // 3.
    EXPECT_EQ(system.speedMax, 1.0f);
    EXPECT_EQ(system.emission, 50);
    // A path that names no ini file gives a system with no colours at all.
    SimpleParticleSystem_t noFile("not an ini name", 50);
    EXPECT_TRUE(noFile.startColours.empty());
}

// A small fixture set of effects and flat-key systems, each run for 500 updates: no particle
// may ever stand at a position that is not a number.
TEST_F(SimpleSystemTest, FiveHundredUpdatesWithoutNaN) {
    // Named resources for the effects: an 8 by 8 spark and a 4 by 4 mask, owned here and only lent
    // to the hooks.
    std::unique_ptr<Velm::MemoryImage> spark(animtest::MakeImage(8, 8));
    std::unique_ptr<Velm::MemoryImage> mask(animtest::MakeImage(4, 4, 0x000000FF));
    hooks.resources["spark"] = spark.get();
    hooks.resources["mask"] = mask.get();
    // The effects cover several Shape values, each trajectory line Type, zero widths and lives, a
    // NeverEnding item, and a Main without Time.
    const std::vector<std::vector<std::string>> effects = {
            {"[Main]", "Time=1", "[Item1]", "EMISSION_RANGE=0,1", "Image=spark", "NUMBER=0,40;1,5", "LIFE=0,0.5",
             "LIFE_VAR=0,0.4", "SIZE=0,1;1,0", "SIZE_VAR=0,0.5", "VELOCITY=0,2", "START_SPREAD=0,6.28", "WIDTH=0,30",
             "HEIGHT=0,30", "SPIN=0,0.1", "SPIN_VAR=0,1", "ALPHA=0,255;1,0", "COLOR=0,0xFFFF0000;1,0x000000FF"},
            {"[Main]", "Time=0.5", "[Item1]", "EMISSION_RANGE=0,1", "Image=spark", "Shape=1", "ShapeName=mask",
             "NUMBER=0,10", "LIFE=0,0.3", "WIDTH=0,20", "HEIGHT=0,20", "TANGENT_ACCEL=0,0.3", "MOTION_RAND=0,1"},
            {"[Main]", "[Item1]", "EMISSION_RANGE=0,1", "Image=spark", "Shape=2", "NUMBER=0,12", "LIFE=0,0.4",
             "WIDTH=0,0", "HEIGHT=0,0", "TANGENT_ACCEL=0,1", "PivotX=4", "PivotY=-3", "DrawReverse=1", "NeverEnding=1"},
            {"[Main]", "[Item1]", "EMISSION_RANGE=0,1", "Image=spark", "Shape=3", "NUMBER=0,12", "LIFE=0,0",
             "WIDTH=0,0", "HEIGHT=0,40", "UseDeltaAngle=1", "START_DIRECTION=0,1"},
            {"[Main]",
             "[Item1]",
             "EMISSION_RANGE=0,1",
             "Image=spark",
             "Shape=3",
             "NUMBER=0,8",
             "LIFE=0,0.4",
             "WIDTH=0,50",
             "HEIGHT=0,40",
             "UseDeltaAngle=1",
             "LineIndex=0",
             "TrMoveItems=1",
             "TRAJECTORY_SPEED=0,2",
             "[Item2]",
             "EMISSION_RANGE=0,1",
             "Image=spark",
             "NUMBER=0,5",
             "LIFE=0,0.2",
             "LineIndex=1",
             "[Item3]",
             "EMISSION_RANGE=0,1",
             "NUMBER=0,5",
             "LineIndex=2",
             "[Item4]",
             "NUMBER=0,5",
             "LineIndex=3",
             "[Line1]",
             "Type=0",
             "Points=1.0;0;0,0,50,80,120,10,",
             "[Line2]",
             "Type=1",
             "Points=1.0,200,200,100,50",
             "[Line3]",
             "Type=2",
             "Points=1.0,200,200,0,0",
             "[Line4]",
             "Type=3",
             "Points=1.0;1;5,5,5,5,"},
            {"[Main]", "Time=0", "[Item1]", "EMISSION_RANGE=0,1", "NUMBER=0,3", "LIFE=0,1"},
    };
    for (size_t e = 0; e < effects.size(); ++e) {
        SCOPED_TRACE("effect " + std::to_string(e));
        const std::string path = dir / ("fixture" + std::to_string(e) + ".ini");
        WriteIni(path, effects[e]);
        // Each effect is loaded, placed at 100,100, and then run with Update and Advance(1) each
        // tick, drawing on every 50th tick into a 200 by 200 target.
        ParticleSystem_t effect;
        effect.LoadFile(path);
        effect.SetPosition(100, 100);
        std::unique_ptr<Velm::MemoryImage> target(animtest::MakeImage(200, 200, 0));
        Velm::Graphics g(target.get());
        for (int tick = 0; tick < 500; ++tick) {
            effect.Update();
            effect.Advance(1.0f);
            if (tick % 50 == 0) effect.Draw(&g);
            // Emitter positions as well as particle positions must stay finite on every tick.
            for (auto& emitter : effect.emitters) {
                ASSERT_TRUE(std::isfinite(emitter->x) && std::isfinite(emitter->y)) << "tick " << tick;
                for (const EmitterParticle_t& p : emitter->particles)
                    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << "tick " << tick;
            }
        }
    }
    hooks.fileSizes["images/particles.png"] = {16, 16};
    // The flat-key systems cover mixed accelerations and gravity, a zero life, a flat ellipse
    // under radial acceleration, and colours outside 0..1.
    const std::vector<std::vector<std::string>> systems = {
            {"nEmission=300", "fRadialAccelMin=-5", "fRadialAccelMax=5", "fTangentialAccelMin=2",
             "fTangentialAccelMax=4", "fGravityMin=1", "fGravityMax=2", "fSpinStart=1", "fSpinEnd=3",
             "fParticleLifeMin=0.2", "fParticleLifeMax=1"},
            {"AppearMode=1", "SizeX=50", "SizeY=0", "bRelative=1", "fLifetime=3", "fParticleLifeMin=0",
             "fParticleLifeMax=0"},
            {"AppearMode=2", "SizeX=0", "SizeY=0", "fSpeedMin=0", "fSpeedMax=0", "fRadialAccelMin=10",
             "fRadialAccelMax=10", "bUseRandomRect=0", "TextureRect0=0,0,8,8", "TextureRect1=8,8,8,8"},
            {"AppearMode=7", "colColorStart=2,2,2,2;0,0,0,0", "colColorEnd=-1,-1,-1,-1"},
    };
    for (size_t s = 0; s < systems.size(); ++s) {
        SCOPED_TRACE("system " + std::to_string(s));
        auto system = System(systems[s], 100);
        std::unique_ptr<Velm::MemoryImage> target(animtest::MakeImage(200, 200, 0));
        Velm::Graphics g(target.get());
        system->FireAt(100, 100);
        for (int tick = 0; tick < 500; ++tick) {
            // Refires every 100 ticks at a shifted x; integer division gives 100, 110, 120 and so
            // on.
            if (tick % 100 == 0) system->FireAt(100.0f + tick / 10, 100);
            system->Advance(1.0f);
            if (tick % 50 == 0) system->Draw(&g);
            for (int i = 0; i < system->particleCount; ++i)
                ASSERT_TRUE(std::isfinite(system->particles[i].x) && std::isfinite(system->particles[i].y))
                        << "tick " << tick;
        }
    }
    // Clears the named resources while the images they point to are still alive.
    hooks.resources.clear();
}

}  // namespace
