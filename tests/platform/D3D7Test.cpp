/*
 * Exercises the 3D device drawing over a GL context onto a 16 by 8 surface whose rows are padded
 * and guarded by canary bytes. The tests cover texture locks in several formats, the viewport,
 * blend states, and small textures batched into one draw call. They also cover atlas placement as
 * textures come and go, linear filtering, exact unblended copies, injected faults and the
 * adapter's identity. The fixture gives each test a fresh surface and device and skips the test
 * when no GL context is available. Pixels are read only after a BeginScene and EndScene pair that
 * follows the drawing.
 */
#include "platform/D3D7.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/SweepStride.h"

namespace {

using namespace plat;

class D3D7Test : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!d3d7::IsAvailable(&why)) GTEST_SKIP() << "no GL context for the 3D device: " << why;
        // Any write past a row's pixels lands in the padding or the canaries, which TearDown
        // checks.
        surface = std::make_unique<dd::Surface>(16, 8, dd::PixelFormat::X8R8G8B8(), 0, 4, 8);  // padded rows, canaries
        ASSERT_EQ(d3d7::Device::Create(surface.get(), &device), dd::kOk);
    }
    void TearDown() override {
        // The device goes first, so that anything it writes while being destroyed is still caught
        // by the canary check; ClearFaults keeps a fault left by one test from reaching the next.
        device.reset();
        if (surface) {
            EXPECT_TRUE(surface->CanariesIntact());
        }
        d3d7::ClearFaults();
    }
    // The top byte is dropped because in X8R8G8B8 it holds no colour.
    uint32_t Rgb(int x, int y) const { return surface->PixelAt(x, y) & 0xFFFFFF; }

    std::unique_ptr<dd::Surface> surface;
    std::unique_ptr<d3d7::Device> device;
};

// For each format, a pattern goes in through a write lock and must come back unchanged through a
// read lock, with a second lock refused while the first is held.
TEST_F(D3D7Test, TexturesRoundTripInEveryFormat) {
    struct Case {
        const char* why;
        d3d7::PixelFormat format;
    };
    const Case kCases[] = {
            {"A8R8G8B8", d3d7::PixelFormat::A8R8G8B8()},
            {"A4R4G4B4", d3d7::PixelFormat::A4R4G4B4()},
            {"R5G6B5", d3d7::PixelFormat::R5G6B5()},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        std::shared_ptr<d3d7::Texture> texture;
        // Because the rows are not padded, the pitch is exactly 5 texels and the pattern of i * 37
        // + 11 (mod 256) covers every byte the lock exposes.
        ASSERT_EQ(device->CreateTexture(5, 3, c.format, &texture), dd::kOk);  // odd width: rows are not padded
        uint8_t* bits = nullptr;
        int pitch = 0;
        ASSERT_EQ(texture->Lock(false, &bits, &pitch), dd::kOk);
        ASSERT_EQ(pitch, 5 * texture->BytesPerTexel());
        std::vector<uint8_t> written(static_cast<size_t>(pitch) * 3);
        for (size_t i = 0; i < written.size(); ++i) written[i] = static_cast<uint8_t>(i * 37 + 11);
        std::memcpy(bits, written.data(), written.size());
        // The refused second lock must leave the first lock and its data in place, since Unlock
        // and the read-back below still rely on them.
        EXPECT_EQ(texture->Lock(false, &bits, &pitch), dd::kErrSurfaceBusy);
        ASSERT_EQ(texture->Unlock(), dd::kOk);
        ASSERT_EQ(texture->Lock(true, &bits, &pitch), dd::kOk);
        EXPECT_EQ(std::vector<uint8_t>(bits, bits + written.size()), written);
        EXPECT_EQ(texture->Unlock(), dd::kOk);
        // Unlocking a texture that is not locked is an error, not a no-op.
        EXPECT_EQ(texture->Unlock(), dd::kErrNotLocked);
    }
    std::shared_ptr<d3d7::Texture> palette;
    // A format built from raw fields, which the test calls palette, is refused outright.
    EXPECT_EQ(device->CreateTexture(8, 8, d3d7::PixelFormat{0x60, 8, 0, 0, 0, 0}, &palette),
              dd::kErrInvalidPixelFormat);
}

// Clear reaches only the 4 by 3 viewport at (2, 1): columns 2 to 5 and rows 1 to 3 turn red, and
// the rest keeps the black of the first clear.
TEST_F(D3D7Test, ViewportLimitsClear) {
    ASSERT_EQ(device->Clear(0xFF000000u), dd::kOk);
    ASSERT_EQ(device->SetViewport(2, 1, 4, 3), dd::kOk);
    ASSERT_EQ(device->Clear(0xFFFF0000u), dd::kOk);
    ASSERT_EQ(device->BeginScene(), dd::kOk);
    // BeginScene inside an open scene returns this code, not kOk.
    EXPECT_EQ(device->BeginScene(), static_cast<dd::Result>(0x887600B2u));
    ASSERT_EQ(device->EndScene(), dd::kOk);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
            ASSERT_EQ(Rgb(x, y), inside ? 0xFF0000u : 0u) << x << "," << y;
        }
}

TEST_F(D3D7Test, BlendStatesAndModulate) {
    struct Case {
        const char* why;
        uint32_t src, dest;
        uint32_t background, color, expected;
    };
    // Traced: alpha 0x80 (128/255) of red over blue gives red near 128 and blue near 127, so 0x7F
    // for each within the tolerance of 1; in one plus one, 0x40 + 0x40 makes 0x80 in each channel.
    const Case kCases[] = {
            {"source alpha over", d3d7::kBlendSrcAlpha, d3d7::kBlendInvSrcAlpha, 0xFF0000FFu, 0x80FF0000u, 0x7F007F},
            {"one plus one", d3d7::kBlendOne, d3d7::kBlendOne, 0xFF404040u, 0xFF404040u, 0x808080},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        ASSERT_EQ(device->Clear(c.background), dd::kOk);
        device->SetRenderState(d3d7::kRsAlphaBlendEnable, 1);
        device->SetRenderState(d3d7::kRsSrcBlend, c.src);
        device->SetRenderState(d3d7::kRsDestBlend, c.dest);
        // With no texture, the vertex colour alone is drawn.
        device->SetTexture(nullptr);
        d3d7::TLVertex v[4];
        // Corners half a pixel outside, as DrawQuad places them, cover all 16 by 8 pixels; pixel
        // (7, 3) lies inside.
        const float xs[4] = {-0.5f, -0.5f, 15.5f, 15.5f}, ys[4] = {-0.5f, 7.5f, -0.5f, 7.5f};
        for (int i = 0; i < 4; ++i) {
            v[i].x = xs[i];
            v[i].y = ys[i];
            v[i].color = c.color;
        }
        ASSERT_EQ(device->DrawPrimitive(d3d7::kTriangleStrip, v, 4), dd::kOk);
        device->BeginScene();
        device->EndScene();
        const uint32_t got = Rgb(7, 3);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(static_cast<int>(got >> shift & 0xFF), static_cast<int>(c.expected >> shift & 0xFF), 1);
    }
}

// A texture of one colour in A8R8G8B8.
std::shared_ptr<d3d7::Texture> Filled(d3d7::Device& device, int width, int height, uint32_t argb) {
    std::shared_ptr<d3d7::Texture> texture;
    if (device.CreateTexture(width, height, d3d7::PixelFormat::A8R8G8B8(), &texture) != dd::kOk) return nullptr;
    uint8_t* bits = nullptr;
    int pitch = 0;
    if (texture->Lock(false, &bits, &pitch) != dd::kOk) return nullptr;
    for (int i = 0; i < width * height; ++i) std::memcpy(bits + 4 * i, &argb, 4);
    texture->Unlock();
    return texture;
}

// The four corners of a quad from (x, y) to (x + w, y + h) in pixels, the whole texture on it.
void DrawQuad(d3d7::Device& device, float x, float y, float w, float h) {
    // Half a pixel is taken off each corner so that the quad's edges fall between pixels and it
    // covers exactly w by h of them; the order left top, left bottom, right top, right bottom
    // makes a strip of two triangles.
    d3d7::TLVertex v[4];
    const float xs[4] = {x, x, x + w, x + w}, ys[4] = {y, y + h, y, y + h};
    const float us[4] = {0, 0, 1, 1}, vs[4] = {0, 1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        v[i].x = xs[i] - 0.5f;
        v[i].y = ys[i] - 0.5f;
        v[i].tu = us[i];
        v[i].tv = vs[i];
    }
    device.DrawPrimitive(d3d7::kTriangleStrip, v, 4);
}

uint32_t ReadTexel(d3d7::Texture& texture, int x, int y) {
    uint8_t* bits = nullptr;
    int pitch = 0;
    // A fixed value stands for a failed lock, so the caller's comparison fails instead of reading
    // bad memory.
    if (texture.Lock(true, &bits, &pitch) != dd::kOk) return 0xDEADBEEFu;
    uint32_t p;
    // The offset assumes four bytes a texel, so this helper only suits A8R8G8B8 textures like
    // those Filled makes.
    std::memcpy(&p, bits + y * pitch + 4 * x, 4);
    texture.Unlock();
    return p;
}

// Three textures of different sizes, drawn in turn with red coming back, must reach GL as a single
// draw call, and each 4-pixel-wide strip must still show its own colour.
TEST_F(D3D7Test, SmallTexturesTakingTurnsAreOneDrawCall) {
    auto red = Filled(*device, 3, 5, 0xFFFF0000u);
    auto green = Filled(*device, 4, 4, 0xFF00FF00u);
    auto blue = Filled(*device, 2, 2, 0xFF0000FFu);
    ASSERT_TRUE(red && green && blue);
    device->Clear(0xFF000000u);
    // Finish is called before the count is taken, so the clear's work is not counted in the
    // difference.
    device->Finish();
    const uint64_t calls = device->DrawCallCount();
    d3d7::Texture* order[] = {red.get(), green.get(), blue.get(), red.get()};
    for (int i = 0; i < 4; ++i) {
        device->SetTexture(order[i]);
        DrawQuad(*device, static_cast<float>(i * 4), 0, 4, 8);
    }
    device->BeginScene();
    device->EndScene();
    EXPECT_EQ(device->DrawCallCount() - calls, 1u);
    const uint32_t expected[] = {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFF0000u};
    for (int i = 0; i < 4; ++i)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 4; ++x) ASSERT_EQ(Rgb(i * 4 + x, y), expected[i]) << i << ": " << x << "," << y;
}

TEST_F(D3D7Test, LinearFilteringReadsNothingOfTheNeighbours) {
    // Made one after the other, so they lie side by side in the atlas.
    auto white = Filled(*device, 4, 4, 0xFFFFFFFFu);
    // Red lies between white and blue; if linear filtering read past red's edges, those pixels
    // would be tinted.
    auto red = Filled(*device, 4, 4, 0xFFFF0000u);
    auto blue = Filled(*device, 4, 4, 0xFF0000FFu);
    ASSERT_TRUE(white && red && blue);
    device->SetTextureStageState(d3d7::kTssMinFilter, d3d7::kFilterLinear);
    device->SetTextureStageState(d3d7::kTssMagFilter, d3d7::kFilterLinear);
    device->SetTexture(red.get());
    DrawQuad(*device, 0, 0, 16, 8);  // stretched four times, two times
    device->BeginScene();
    device->EndScene();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(Rgb(x, y), 0xFF0000u) << x << "," << y;
}

TEST_F(D3D7Test, ManyTexturesKeepTheirTexelsAsPlacesAreFreedAndTaken) {
    // More than one atlas page of 64 x 64 textures, a texture too large for the atlas, and
    // places freed and taken again by textures of the same and of other sizes.
    std::vector<std::shared_ptr<d3d7::Texture>> textures;
    std::vector<uint32_t> colours;
    auto add = [&](int w, int h) {
        // The colour comes from the texture's index, and its alpha is always full.
        const uint32_t colour = 0xFF000000u | static_cast<uint32_t>(textures.size() * 2654435761u >> 8);
        textures.push_back(Filled(*device, w, h, colour));
        colours.push_back(colour);
        ASSERT_NE(textures.back(), nullptr);
    };
    for (int i = 0; i < 300; ++i) add(64, 64);
    add(300, 20);
    // The textures freed are those with indexes 0, 2, ... 300, 151 in all, including the 300 by 20
    // texture at index 300.
    for (size_t i = 0; i < textures.size(); i += 2) textures[i].reset();
    for (int i = 0; i < 100; ++i) add(64, 64);
    for (int i = 0; i < 40; ++i) add(100, 30);
    // Each read gives back a whole page: a sanitizer build reads a sample of the textures.
    int live = 0;
    for (size_t i = 0; i < textures.size(); ++i) {
        // live counts only the textures that still exist, so the sample is taken from those every
        // kSweepStride-th.
        if (textures[i] == nullptr || live++ % velmtest::kSweepStride != 0) continue;
        SCOPED_TRACE(i);
        const int w = textures[i]->Width(), h = textures[i]->Height();
        EXPECT_EQ(ReadTexel(*textures[i], 0, 0), colours[i]);
        // Opposite corners check both where the texture was placed and its full extent.
        EXPECT_EQ(ReadTexel(*textures[i], w - 1, h - 1), colours[i]);
    }
}

TEST_F(D3D7Test, UnblendedRectanglesOnWholePixelsKeepTheirTexels) {
    // A 16-bit texture of distinct texels, drawn opaque and untinted one to one from a part of
    // it, cut by the viewport; then a fill. Both come out exact wherever they land.
    std::shared_ptr<d3d7::Texture> texture;
    ASSERT_EQ(device->CreateTexture(8, 8, d3d7::PixelFormat::R5G6B5(), &texture), dd::kOk);
    uint8_t* bits = nullptr;
    int pitch = 0;
    ASSERT_EQ(texture->Lock(false, &bits, &pitch), dd::kOk);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Red holds x * 4 in 5 bits, green y * 8 in 6 bits and blue x + y in 5 bits, so every
            // texel differs from its neighbours.
            const uint16_t texel = static_cast<uint16_t>((x * 4) << 11 | (y * 8) << 5 | (x + y));
            std::memcpy(bits + y * pitch + 2 * x, &texel, 2);
        }
    ASSERT_EQ(texture->Unlock(), dd::kOk);
    auto expanded = [](int x, int y) {
        // Widens an n-bit value to 8 bits by shifting it up and repeating its top bits below: red
        // 28 becomes 224 | 7 = 231.
        auto widen = [](uint32_t v, int width) { return (v << (8 - width) | v >> (2 * width - 8)) & 0xFF; };
        return widen(static_cast<uint32_t>(x * 4), 5) << 16 | widen(static_cast<uint32_t>(y * 8), 6) << 8 |
               widen(static_cast<uint32_t>(x + y), 5);
    };
    ASSERT_EQ(device->Clear(0xFF000000u), dd::kOk);
    // The viewport begins at column 4, so the quad's first column, 3, is clipped away.
    ASSERT_EQ(device->SetViewport(4, 0, 12, 8), dd::kOk);
    device->SetRenderState(d3d7::kRsAlphaBlendEnable, 1);
    device->SetRenderState(d3d7::kRsSrcBlend, d3d7::kBlendSrcAlpha);
    device->SetRenderState(d3d7::kRsDestBlend, d3d7::kBlendInvSrcAlpha);
    device->SetTexture(texture.get());
    // Texels (2, 1) to (6, 5) onto pixels (3, 2) to (7, 6).
    d3d7::TLVertex v[4];
    const float xs[4] = {2.5f, 2.5f, 6.5f, 6.5f}, ys[4] = {1.5f, 5.5f, 1.5f, 5.5f};
    // The texture coordinates times 8 run from texel 2 to 6 across and from 1 to 5 down, four
    // texels onto four pixels each way, one to one; R5G6B5 has no alpha, so the blend leaves the
    // texels as they are.
    const float us[4] = {0.25f, 0.25f, 0.75f, 0.75f}, vs[4] = {0.125f, 0.625f, 0.125f, 0.625f};
    for (int i = 0; i < 4; ++i) {
        v[i].x = xs[i];
        v[i].y = ys[i];
        v[i].tu = us[i];
        v[i].tv = vs[i];
    }
    ASSERT_EQ(device->DrawPrimitive(d3d7::kTriangleStrip, v, 4), dd::kOk);
    device->SetTexture(nullptr);
    for (d3d7::TLVertex& corner : v) {
        corner.x += 6;  // pixels (9, 2) to (13, 6)
        corner.color = 0xFF123456u;
    }
    ASSERT_EQ(device->DrawPrimitive(d3d7::kTriangleStrip, v, 4), dd::kOk);
    device->BeginScene();
    device->EndScene();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            uint32_t expected = 0;
            // Column x shows texel x - 3 + 2, so column 4 shows texel 3, the first one left after
            // the viewport's clip.
            if (x >= 4 && x < 7 && y >= 2 && y < 6) expected = expanded(x - 3 + 2, y - 2 + 1);
            if (x >= 9 && x < 13 && y >= 2 && y < 6) expected = 0x123456;
            ASSERT_EQ(Rgb(x, y), expected) << x << "," << y;
        }
}

TEST_F(D3D7Test, FaultsFailTheNextCallOnce) {
    // The fault spares one call, fails the next with kErrGeneric, and then is spent.
    d3d7::InjectFault(d3d7::Op::DrawPrimitive, dd::kErrGeneric, 1);
    d3d7::TLVertex v[3];
    EXPECT_EQ(device->DrawPrimitive(d3d7::kTriangleList, v, 3), dd::kOk);
    EXPECT_EQ(device->DrawPrimitive(d3d7::kTriangleList, v, 3), dd::kErrGeneric);
    EXPECT_EQ(device->DrawPrimitive(d3d7::kTriangleList, v, 3), dd::kOk);
    // An unknown primitive type fails with its own error, separate from the injected fault.
    EXPECT_EQ(device->DrawPrimitive(static_cast<d3d7::Primitive>(99), v, 3), dd::kErrInvalidParams);
}

TEST_F(D3D7Test, AdapterIdentityIsStable) {
    d3d7::AdapterIdentity first, second;
    // Two calls must give the same 16-byte identifier; the description must contain the renderer's
    // name, and the caps must allow textures at least 1024 wide with no alpha palette.
    ASSERT_EQ(d3d7::GetAdapterIdentity(&first), dd::kOk);
    ASSERT_EQ(d3d7::GetAdapterIdentity(&second), dd::kOk);
    EXPECT_FALSE(first.renderer.empty());
    EXPECT_NE(first.description.find(first.renderer), std::string::npos);
    EXPECT_EQ(std::memcmp(first.identifier, second.identifier, 16), 0);
    d3d7::Caps caps;
    ASSERT_EQ(device->GetCaps(&caps), dd::kOk);
    EXPECT_GE(caps.maxTextureWidth, 1024);
    EXPECT_EQ(caps.textureCaps & d3d7::kTexCapsAlphaPalette, 0u);
}

}  // namespace
