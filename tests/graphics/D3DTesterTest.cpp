/*
 * Tests D3DTester's 3D capability check: the result cached in the settings store, the video memory
 * threshold, the card block list and driver age, the uniform-colour check on test images, and full
 * render runs on the real device. FakeCard stands in for the adapter so identity and video memory
 * are under the test's control. Fixture keeps the settings file and the block list in a temp
 * folder. When the stored figures match, RunTest reuses the cache; otherwise it renders again and
 * writes fresh results. The render tests skip without a GL context.
 */
#include "graphics/D3DTester.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "graphics/D3DHost.h"
#include "platform/Settings.h"
#include "tests/platform/TempDir.h"

namespace Velm {
namespace {

const char* const kKey = "SOFTWARE\\Test\\Game";

// A card that reports what the test says: identity and video memory.
class FakeCard : public D3DTestEnvironment {
public:
    bool GetAdapterIdentifier(uint8_t guid[16], std::string* driver, std::string* description) override {
        // Every GUID byte is 0x42, the same bytes StoreCache writes, so a stored cache matches
        // this card.
        std::memset(guid, 0x42, 16);
        *driver = "fake";
        *description = "Fake Card 3000";
        return true;
    }
    plat::dd::Result GetAvailableVidMem(uint64_t* totalBytes) override {
        *totalBytes = videoBytes;
        return plat::dd::kOk;
    }
    // 64 MB unless Tester sets another amount.
    uint64_t videoBytes = 64ull << 20;
};

struct Fixture {
    Fixture() : settings(dir / "registry.txt"), host(&settings, kKey) {}
    std::unique_ptr<D3DTester> Tester(uint64_t videoBytes = 64ull << 20) {
        auto card = std::make_unique<FakeCard>();
        card->videoBytes = videoBytes;
        auto tester = std::make_unique<D3DTester>(&host, std::move(card));
        // Points the tester at the temp folder, where the block list file vhwb.dat is looked for.
        tester->mListFolder = dir.Path();
        return tester;
    }
    void StoreCache(unsigned minMb, unsigned recMb, const std::string& failure, const std::string& warning) {
        const std::string key = std::string(kKey) + "\\Test3D";
        // Writes a cached result in the layout RunTest reads: version 2, the two memory figures in
        // MB, the card GUID, and the stored failure and warning.
        settings.SetDword(key, "Version", 2);
        settings.SetDword(key, "MinVidMemory", minMb);
        settings.SetDword(key, "RecVidMemory", recMb);
        settings.SetBinary(key, "DisplayGUID", std::vector<uint8_t>(16, 0x42));
        settings.SetString(key, "FailureReason", failure);
        settings.SetString(key, "Warning", warning);
    }
    std::string Stored(const char* name) {
        std::string text;
        settings.GetString(std::string(kKey) + "\\Test3D", name, &text);
        return text;
    }
    velmtest::TempDir dir;
    plat::Settings settings;
    D3DHost host;
};

TEST(D3DTesterCache, MatchingPassSkipsRenderingAndKeepsTheWarning) {
    Fixture f;
    // 6 and 14 MB are figures the tester accepts as a match, so the cached pass is reused: no
    // render, the stored warning is kept and nothing counts as changed.
    f.StoreCache(6, 14, "", "stored warning");
    auto tester = f.Tester();
    tester->RunTest(nullptr);
    EXPECT_EQ(tester->mFailureReason, "");
    EXPECT_EQ(tester->mWarning, "stored warning");
    EXPECT_FALSE(tester->mResultsChanged);
}

TEST(D3DTesterCache, MismatchesInvalidateTheCache) {
    struct Case {
        const char* why;
        unsigned minMb, recMb;
    };
    // Changing either stored figure alone discards the cache, so the warning is replaced and the
    // new failure reason is written back.
    const Case kCases[] = {{"recommended memory changed", 6, 20}, {"minimum changed", 8, 14}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        Fixture f;
        f.StoreCache(c.minMb, c.recMb, "", "stored warning");
        auto tester = f.Tester();
        tester->RunTest(nullptr);
        EXPECT_TRUE(tester->mResultsChanged);
        EXPECT_NE(tester->mWarning, "stored warning");
        EXPECT_EQ(f.Stored("FailureReason"), tester->mFailureReason);
    }
}

TEST(D3DTesterCache, StoredFailureRendersAgainWithoutBeingFresh) {
    Fixture f;
    // A stored failure is not reused: the test runs again and stores the new reason, yet
    // mResultsChanged stays false.
    f.StoreCache(6, 14, "old failure", "");
    auto tester = f.Tester();
    tester->RunTest(nullptr);
    EXPECT_FALSE(tester->mResultsChanged);
    EXPECT_NE(tester->mFailureReason, "old failure");
    EXPECT_EQ(f.Stored("FailureReason"), tester->mFailureReason);
}

TEST(D3DTesterMemory, Thresholds) {
    struct Case {
        const char* why;
        uint64_t videoBytes;
        unsigned minMb;
        bool fails;
    };
    // The 3 MB desktop is added to the reported memory: 63 + 3 = 66 reaches 64 MB, while 60 + 3 =
    // 63 falls short.
    const Case kCases[] = {
            {"63 MB plus a 3 MB desktop pass 64", 63ull << 20, 64, false},
            {"60 MB plus 3 fail 64", 60ull << 20, 64, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        Fixture f;
        auto tester = f.Tester(c.videoBytes);
        tester->mMinVidMemory = c.minMb;
        tester->mRecVidMemory = c.minMb;
        tester->RunTest(nullptr);
        EXPECT_EQ(tester->mFailureReason == "Not enough video memory.", c.fails);
    }
}

TEST(D3DTesterCards, ListsAndDriverAge) {
    struct Case {
        const char* why;
        const char* blocked;
        int year;
        const char* description;
        bool supported;
    };
    // clang-format off
    const Case kCases[] = {
            {"blocked list ignores case", "  Radeon 7000 \n\n", 2005, "ATI RADEON 7000 Series", false},
            {"old ATI card", nullptr, 2001, "ATI Rage 128", true},
            {"old other card", nullptr, 2001, "S3 Savage", false},
            {"new other card", nullptr, 2004, "S3 Savage", true},
            {"software renderer", "llvmpipe\nsoftpipe\nswrast\n", 2022, "llvmpipe (LLVM 15.0.6, 256 bits) (Mesa)", false},
    };
    // clang-format on
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        Fixture f;
        // Lines are trimmed and blank ones ignored, and matching ignores case and accepts
        // containment: "Radeon 7000" blocks "ATI RADEON 7000 Series", and "llvmpipe" blocks the
        // longer Mesa description.
        if (c.blocked != nullptr) std::ofstream(f.dir / "vhwb.dat") << c.blocked;
        auto tester = f.Tester();
        // The driver year decides for old cards: ATI at 2001 passes, another maker at 2001 fails
        // and passes at 2004.
        tester->mDriverYear = c.year;
        EXPECT_EQ(tester->IsCardSupported(c.description), c.supported);
    }
}

TEST(D3DTesterImage, UniformCheck) {
    D3DTestImage image;
    image.Resize(100, 100);
    image.Fill(0xFF7E007Fu);  // red 126, blue 127: distance 1
    EXPECT_EQ(image.CheckUniform(0x7F007F, 10, 10), 0);
    image.mBits[5] = 0xFF6F007Fu;  // red 15 lower: 225, not above 768, but not uniform
    EXPECT_EQ(image.CheckUniform(0x7F007F, 10, 10), 1);
    // Red 0 is 127 away from the expected 127, a squared distance of 16129, well above 768.
    image.mBits[5] = 0xFF00007Fu;
    EXPECT_EQ(image.CheckUniform(0x7F007F, 10, 10), 2);
}

TEST(D3DTesterImage, TwentyFourBitSurfaceThrowsUnlocked) {
    D3DTester tester(nullptr, std::make_unique<FakeCard>());
    // CopyPrimary refuses a 24-bit surface by throwing TestException.
    tester.mTestSurface =
            std::make_shared<plat::dd::Surface>(100, 100, plat::dd::PixelFormat{24, 0xFF0000, 0xFF00, 0xFF}, 0, 0, 0);
    tester.mTestImage.Resize(100, 100);
    try {
        tester.CopyPrimary();
        FAIL() << "no exception";
    } catch (const D3DTester::TestException& e) {
        EXPECT_EQ(e.mMessage, "Can't test 24-bit mode.");
    }
    // The surface must be left unlocked after the throw.
    EXPECT_FALSE(tester.mTestSurface->IsLocked());
}

// The five render tests on the real device, in a 32-bit and a 16-bit desktop.
TEST(D3DTesterRender, PassesIn8888And565) {
    std::string why;
    if (!plat::d3d7::IsAvailable(&why)) GTEST_SKIP() << "no GL context for the 3D device: " << why;
    for (int bits : {32, 16}) {
        SCOPED_TRACE(bits);
        plat::dd::DisplayConfig config;
        // Switches the simulated desktop depth; the block below checks that new surfaces follow
        // it.
        config.desktopBitsPerPixel = bits;
        plat::dd::SetDisplayConfig(config);
        {
            // The test surface comes in the desktop's depth.
            std::unique_ptr<plat::dd::Device> device;
            ASSERT_EQ(plat::dd::Device::Create(true, &device), plat::dd::kOk);
            plat::dd::SurfaceRequest request;
            request.flags = plat::dd::kDescCaps | plat::dd::kDescHeight | plat::dd::kDescWidth;
            request.caps = plat::dd::kCapsOffscreenPlain | plat::dd::kCaps3DDevice;
            request.width = request.height = 100;
            std::shared_ptr<plat::dd::Surface> surface;
            ASSERT_EQ(device->CreateSurface(request, &surface), plat::dd::kOk);
            EXPECT_EQ(surface->Format().bitCount, bits);
        }
        Fixture f;
        auto tester = std::make_unique<D3DTester>(&f.host);  // the real card
        tester->mListFolder = f.dir.Path();
        // Bypasses the settings cache so the full render tests run.
        tester->mUseRegistry = false;
        tester->RunTest(nullptr);
        // Restores the default display config before the results are checked.
        plat::dd::SetDisplayConfig(plat::dd::DisplayConfig());
        EXPECT_EQ(tester->mFailureReason, "");
        EXPECT_EQ(tester->mWarning, "");
        EXPECT_TRUE(tester->mTestSurface == nullptr);  // released at the end
    }
}

}  // namespace
}  // namespace Velm

namespace Velm {
namespace {

TEST(D3DTesterRender, DeviceFailureBecomesTheFailureReason) {
    std::string why;
    if (!plat::d3d7::IsAvailable(&why)) GTEST_SKIP() << "no GL context for the 3D device: " << why;
    Fixture f;
    auto tester = std::make_unique<D3DTester>(&f.host);
    tester->mListFolder = f.dir.Path();
    tester->mUseRegistry = false;
    // Injects a DrawPrimitive fault whose device error text must end up as the failure reason.
    plat::d3d7::InjectFault(plat::d3d7::Op::DrawPrimitive, plat::dd::kErrGeneric, 2);
    tester->RunTest(nullptr);
    plat::d3d7::ClearFaults();
    EXPECT_EQ(tester->mFailureReason.rfind("DXError - DrawPrimitive: ", 0), 0u) << tester->mFailureReason;
}

}  // namespace
}  // namespace Velm
