// Fuzz target: arbitrary bytes as an animation file (".anim") and as a sprite-sheet file
// (".spr"), loaded and played the way the game plays them. The file is read as a sprite sheet
// (as "Sprite=" names one, and as the board reads a sheet from an animation file) whose frames
// are drawn in turn; as an animation (the markers, hints and tool rings), started, updated and
// drawn plain and transformed every tick; and as a scroller (the main menu's clouds and waves),
// advanced and drawn every tick. Drawing alternates between the whole-pixel and the float
// positions of the two display modes. Every image the sheets name is one texture.
//
// An animation's "Sprite=" may name a file rather than a section: one that names neither a
// section of the input nor the input's own sheet file is not played, so that an input never
// reads other files. Work per input: the ticks, the frames of a sheet drawn and the tiles of a
// scroller drawn are capped (a scroller may ask for a one-pixel tile over an area 32767 pixels
// wide, which the game would draw, slowly, too). Seeded with the shipped animation and sprite
// files and with small files that use every key (corpus/fuzz_engine_anim_file).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimObject2.h"
#include "engine/anim/EngineHooks.h"
#include "engine/anim/SpriteSheet.h"
#include "engine/anim/TiledScrollAnim.h"
#include "engine/util/IniFile.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/Transform.h"
#include "tests/engine/anim/AnimTestSupport.h"

namespace {

// The file readers take a path: the input is written to the working folder first, once for
// each kind of file.
const char* const kAnimFile = "fuzz_engine_anim_file.anim";
const char* const kSheetFile = "fuzz_engine_anim_file.spr";
// Ticks each animation plays (the game's markers loop every 50 to 100), frames of a sheet
// drawn, and tiles of a scroller drawn per tick at most.
constexpr int kTicks = 120;
constexpr size_t kSheetFrames = 64;
constexpr long long kScrollTiles = 256;
// The drawing target: the shipped animations stand about its top-left corner.
constexpr int kWidth = 160;
constexpr int kHeight = 120;

bool gIs3D = false;

struct Target {
    // As large as the shipped sheets (eight frames of 64 x 72, clouds of 512 x 200).
    Target()
            : texture(animtest::MakeImage(1024, 256, 0x80FFFFFF)),
              screen(animtest::MakeImage(kWidth, kHeight, 0xFF000000)) {
        EngineHooks_t hooks;
        hooks.is3DAccelerated = [] { return gIs3D; };
        hooks.addSpriteImage = [](const std::string&, const std::string&, const std::string&) { return true; };
        hooks.getImagePtr = [this](const std::string&) -> Velm::Image* { return texture.get(); };
        SetEngineHooks(hooks);
    }
    std::unique_ptr<Velm::MemoryImage> texture;
    std::unique_ptr<Velm::MemoryImage> screen;
};

void PlaySheet(Velm::Graphics& g) {
    SpriteSheet_t* sheet = GetSpriteSheet(kSheetFile, true, true);
    if (sheet == nullptr) return;
    Velm::Transform turned;
    turned.Rotate(0.3f);
    turned.Translate(kWidth / 2, kHeight / 2);
    const size_t frames = std::min(sheet->rects.size(), kSheetFrames);
    for (size_t i = 0; i < frames; ++i) {
        gIs3D = i % 2 == 1;
        sheet->currentRect = sheet->rects[i];
        sheet->DrawAt(&g, 10.5f, 20.25f, i % 3 == 0);
        sheet->DrawTransformed(&g, turned);
    }
}

// Whether the animation's sheet lies in the input: none, a section with keys (an empty one
// names a file), or the input's sheet file.
bool SheetWithinTheInput() {
    IniFile_t ini;
    ini.Load(kAnimFile, true);
    std::string name;
    ini.GetSection("Main").GetString("Sprite", "", name);
    const IniSection_t* section = ini.FindSection(name);
    return name.empty() || name == kSheetFile || (section != nullptr && section->GetCount() > 0);
}

void PlayAnimation(Velm::Graphics& g) {
    AnimObject2 anim;
    anim.LoadFile(kAnimFile);
    anim.Start();
    for (int tick = 0; tick < kTicks && !anim.IsDone(); ++tick) {
        gIs3D = tick % 2 == 1;
        anim.Update();
        anim.Draw(&g);
        anim.DrawTransformed(&g);
    }
}

void PlayScroller(Velm::Graphics& g) {
    TiledScrollAnim_t scroll;
    scroll.LoadFile(kAnimFile);
    scroll.Start();
    const long long tiles = (scroll.tileWidth > 0 ? scroll.areaWidth / scroll.tileWidth + 2 : 0) *
                            (scroll.tileHeight > 0 ? scroll.areaHeight / scroll.tileHeight + 2 : 0);
    for (int tick = 0; tick < kTicks; ++tick) {
        gIs3D = tick % 2 == 1;
        scroll.Update();
        scroll.Advance(1.0f);
        if (tiles <= kScrollTiles) scroll.Draw(&g);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Target* target = new Target();
    for (const char* name : {kAnimFile, kSheetFile}) {
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Velm::Graphics g(target->screen.get());
    PlaySheet(g);
    if (SheetWithinTheInput()) {
        PlayAnimation(g);
        PlayScroller(g);
    }
    // Sheets are cached by file name: the next input is read afresh.
    ClearSpriteSheetCache();
    return 0;
}
