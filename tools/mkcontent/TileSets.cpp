/*
 * Paints the 52 group pictures of each tile set and writes the set files that describe them.
 * MakeTileSets works through three looks in order: classic, lacquer and logical pairs. For each
 * group index it picks a painter: lacquer faces, classic suit faces built from ClassicFace (with
 * PaintDots for the dots suit), symbol glyphs from kLogicPairs for the pairs set, and shared
 * painters for the face-down, collection, tool, blank and link faces. Each picture is saved as
 * folder/tNN and kept in memory, and SetFileText writes the set's .set file from GetTileGroupInfo.
 * Once all sets are done, the first and last sets' pictures go to MakeHelpPictures, and
 * tilesets/tilesets.set lists the set files by number.
 */
#include "tools/mkcontent/TileSets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "tools/mkcontent/HelpPictures.h"
#include "tools/mkcontent/LacquerFaces.h"
#include "tools/mkcontent/Studio.h"
#include "tools/mkcontent/TextFiles.h"
#include "tools/mkcontent/TileInk.h"

namespace mkcontent {

namespace {

// Limits a mix weight to 0..1; for example SeasonColour's v - 0.6 at v = 0.9 gives 0.3, and at v =
// 0.4 gives 0.
float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Colours of the faces: suits must be told apart at a glance.
const uint32_t kNavy = 0xFF1B2B6E, kCrimson = 0xFFB5162E, kJade = 0xFF0F7A3A, kBlue = 0xFF1550A8;

// A coloured glyph: colour chosen per pixel from its place in the glyph (u, v in 0..1).
using GlyphColour = Rgba (*)(float u, float v, int rank);

// Colours by distance d from the glyph centre. Rank 1 gets three rings, so u = 0.5, v = 0.7 gives
// d = 0.2, which is jade. Ranks 5 and 9 get a crimson centre, and rank 7 is split jade above v =
// 0.42 and crimson below. Other even ranks turn jade in the lower half, and the rest are blue.
Rgba DotColour(float u, float v, int rank) {
    const float d = std::hypot(u - 0.5f, v - 0.5f);
    if (rank == 1) return d < 0.16f ? Argb(kCrimson) : d < 0.3f ? Argb(kJade) : Argb(kBlue);
    if (rank == 5 || rank == 9) return d < 0.14f ? Argb(kCrimson) : Argb(kBlue);
    if (rank == 7) return v < 0.42f ? Argb(kJade) : Argb(kCrimson);
    return (rank % 2 == 0 && v > 0.5f) ? Argb(kJade) : Argb(kBlue);
}

// Rank 1 is crimson in its upper 45% and jade below. Ranks 5, 7 and 9 get a crimson vertical
// stripe where |u - 0.5| < 0.14, and every other rank is plain jade.
Rgba BambooColour(float u, float v, int rank) {
    if (rank == 1) return v < 0.45f ? Argb(kCrimson) : Argb(kJade);
    if (rank == 5 || rank == 7 || rank == 9) return std::fabs(u - 0.5f) < 0.14f ? Argb(kCrimson) : Argb(kJade);
    return Argb(kJade);
}

Rgba CharacterColour(float, float v, int) { return v < 0.45f ? Argb(kNavy) : Argb(kCrimson); }
Rgba WindColour(float, float, int) { return Argb(kNavy); }
Rgba DragonColour(float, float, int rank) { return rank == 0 ? Argb(kCrimson) : rank == 1 ? Argb(kJade) : Argb(kBlue); }
// The blossom colour cycles with rank % 4, and the part below v = 0.62 is jade.
Rgba FlowerColour(float, float v, int rank) {
    const uint32_t blossoms[4] = {0xFFD0307A, 0xFFE06A10, 0xFF8A2BB0, 0xFFC81E3C};
    return v < 0.62f ? Argb(blossoms[rank % 4]) : Argb(kJade);
}
// The Mix weight is 0 down to v = 0.6 and grows to 0.4 at the bottom edge (v = 1).
Rgba SeasonColour(float, float v, int rank) {
    const uint32_t seasons[4] = {0xFF2E9A3C, 0xFFE0301E, 0xFFC86A0A, 0xFF2A6AC8};
    return Mix(Argb(seasons[rank % 4]), Argb(kNavy), Clamp01(v - 0.6f));
}

// Describes one classic face: the symbol-font code point, its colouring function, the rank passed
// to that function, and the corner text.
struct FaceSpec {
    uint32_t codePoint;
    GlyphColour colour;
    int rank;
    const char* corner;  // small index in the upper left corner, "" for none
};

// Maps a group index in 0..41 to its face; indices from 39 up fall to the dragons. For example,
// index 12 is bamboo with code point 0x1F010 + 3, rank 4 and corner "4". Seasons, flowers and
// dragons take rank 0..3 (0..2 for dragons), which only picks a colour, and winds all take rank 0
// with a letter in the corner.
FaceSpec ClassicFace(int index) {
    static const char* const kDigits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    if (index < 9) return {0x1F019u + static_cast<uint32_t>(index), DotColour, index + 1, kDigits[index]};
    if (index < 18) return {0x1F010u + static_cast<uint32_t>(index - 9), BambooColour, index - 8, kDigits[index - 9]};
    if (index < 27)
        return {0x1F007u + static_cast<uint32_t>(index - 18), CharacterColour, index - 17, kDigits[index - 18]};
    if (index < 31) return {0x1F026u + static_cast<uint32_t>(index - 27), SeasonColour, index - 27, ""};
    if (index < 35) {
        static const char* const kWinds[] = {"E", "S", "W", "N"};
        return {0x1F000u + static_cast<uint32_t>(index - 31), WindColour, 0, kWinds[index - 31]};
    }
    if (index < 39) return {0x1F022u + static_cast<uint32_t>(index - 35), FlowerColour, index - 35, ""};
    return {0x1F004u + static_cast<uint32_t>(index - 39), DragonColour, index - 39, ""};
}

// Logical pairs: two pictures that belong together, and the colour both are drawn in.
struct LogicPair {
    uint32_t first;
    uint32_t second;
    uint32_t colour;
};

// Pair k supplies groups 2k and 2k + 1 of the pairs set: MakeTileSets uses i / 2 to pick the pair
// and i % 2 to pick the member.
const LogicPair kLogicPairs[] = {
        {0x2600, 0x263E, 0xFFD08A00},    // sun, moon
        {0x2654, 0x2655, 0xFF6A2A9A},    // king, queen
        {0x2642, 0x2640, 0xFF2A5AB8},    // man, woman
        {0x2601, 0x2602, 0xFF3A6A9A},    // cloud, umbrella
        {0x2693, 0x26F5, 0xFF1A4A8A},    // anchor, sailboat
        {0x1F511, 0x1F512, 0xFFA06A10},  // key, lock
        {0x231B, 0x23F0, 0xFF8A4A1A},    // hourglass, alarm clock
        {0x266A, 0x266B, 0xFF2A2A6A},    // note, notes
        {0x1F41D, 0x1F36F, 0xFFC08000},  // bee, honey
        {0x1F41F, 0x1F3A3, 0xFF1A7AA0},  // fish, fishing rod
        {0x1F525, 0x1F4A7, 0xFFD0401A},  // fire, water drop
        {0x1F331, 0x1F333, 0xFF1A8A3A},  // seedling, tree
        {0x1F577, 0x1F578, 0xFF4A4A4A},  // spider, web
        {0x26C4, 0x2744, 0xFF3A7AC8},    // snowman, snowflake
        {0x1F381, 0x1F380, 0xFFC0204A},  // gift, ribbon
        {0x1F50B, 0x1F50C, 0xFF2A8A5A},  // battery, plug
        {0x1F4A1, 0x1F526, 0xFFB08A00},  // light bulb, torch
        {0x1F347, 0x1F377, 0xFF7A1A6A},  // grapes, wine
        {0x1F682, 0x1F683, 0xFF5A3A2A},  // locomotive, carriage
        {0x270F, 0x1F4DD, 0xFF3A3A8A},   // pencil, memo
        {0x1F697, 0x26FD, 0xFFB0301A},   // car, fuel pump
};
// Twenty-one pairs give exactly the 42 dealt faces, groups 0..41.
static_assert(sizeof(kLogicPairs) / sizeof(kLogicPairs[0]) == 21, "the logic set holds 21 pairs");

// The dots suit painted as solid coins (disc, ivory ring, coloured centre) in the usual
// patterns: the symbol font draws its dots as hairline rings that fade at tile size. The
// patterns sit below the corner number.
void PaintDots(Canvas& tile, int rank) {
    // The coin box is the face rectangle inset by 3 at each side, 12 at the top (to clear the
    // corner number) and 3 at the bottom; a 40-wide face gives bw = 34.
    int fx, fy, fw, fh;
    Studio::TileFaceRect(&fx, &fy, &fw, &fh);
    const float bx = static_cast<float>(fx) + 3, by = static_cast<float>(fy) + 12;
    const float bw = static_cast<float>(fw) - 6, bh = static_cast<float>(fh) - 15;
    const DotPattern& pattern = GetDotPattern(rank);
    // The pattern gives the radius as a fraction of the box width.
    const float r = pattern.radius * bw;
    const Rgba ivory = Argb(0xFFFAF3DF);
    for (const DotPattern::Dot& d : pattern.dots) {
        const float cx = bx + d.u * bw, cy = by + d.v * bh;
        // The single dot takes its colours ring by ring; the others one colour each.
        tile.Paint(Circle(cx, cy, r), [&](float x, float y) {
            // Rank 1 samples DotColour per pixel in box coordinates, so its single coin shows
            // rings. Other ranks pass the dot's own centre, so each coin is one colour chosen by
            // where it sits.
            return rank == 1 ? DotColour((x - bx) / bw, (y - by) / bh, rank) : DotColour(d.u, d.v, rank);
        });
        // The ivory ring is at least 1.2 pixels wide so it stays visible on small coins.
        tile.Paint(Ring(cx, cy, r * 0.6f, std::max(1.2f, r * 0.16f)), Solid(ivory));
        if (rank == 1) tile.Paint(Ring(cx, cy, r * 0.25f, 1.4f), Solid(ivory));
    }
}

// Fills the face with a diagonal lattice in lighter and darker shades of the back colour and puts
// a gold star in the centre.
Canvas FaceDown(Studio& studio, const Rgba& back) {
    Canvas tile = studio.TileBlank(back);
    int fx, fy, fw, fh;
    Studio::TileFaceRect(&fx, &fy, &fw, &fh);
    const float x = static_cast<float>(fx), y = static_cast<float>(fy), w = static_cast<float>(fw),
                h = static_cast<float>(fh);
    tile.Paint(RoundRect(x + 1, y + 1, w - 2, h - 2, 5), [&](float px, float py) {
        // The sum of two triangle waves along the two diagonals, with period 10, gives values
        // 0..10. Adding 100 keeps the fmod argument positive for coordinates above -100, so the
        // pattern does not mirror.
        const float lattice =
                std::fabs(std::fmod(px + py + 100.0f, 10.0f) - 5) + std::fabs(std::fmod(px - py + 100.0f, 10.0f) - 5);
        return Mix(Scale(back, 1.25f), Scale(back, 0.85f), Clamp01(lattice / 6.0f));
    });
    // The gradient spans 26 pixels centred on the face.
    tile.Paint(Star(x + w / 2, y + h / 2, 13, 6, 8, 0),
               VerticalGradient(y + h / 2 - 13, Argb(0xFFFFF0B0), y + h / 2 + 13, Argb(0xFFC89020)));
    return tile;
}

// Draws a gold coin with a square centre. The outer ring is painted last so its outline lies over
// the gradient disc.
Canvas CollectionFace(Studio& studio, const Rgba& back) {
    Canvas tile = studio.TileBlank(back);
    int fx, fy, fw, fh;
    Studio::TileFaceRect(&fx, &fy, &fw, &fh);
    const float cx = static_cast<float>(fx) + static_cast<float>(fw) / 2,
                cy = static_cast<float>(fy) + static_cast<float>(fh) / 2;
    tile.Paint(Circle(cx, cy, 18), VerticalGradient(cy - 18, Argb(0xFFFFE27A), cy + 18, Argb(0xFFB07A10)));
    tile.Paint(Ring(cx, cy, 14, 1.5f), Solid(Argb(0xFF8A5A08)));
    tile.Paint(RoundRect(cx - 5, cy - 5, 10, 10, 1), Solid(Argb(0xFFF8F0D8)));
    tile.Paint(Ring(cx, cy, 18, 1.2f), Solid(Argb(0xFF7A4A08)));
    return tile;
}

// Tool and fixed faces (types 1 to 5): a symbol in a coloured disc.
Canvas ToolFace(Studio& studio, const Rgba& back, int type) {
    // Indexed by type - 1, so type must be 1..5; the symbols and colours line up entry by entry.
    static const uint32_t kSymbols[5] = {0x21C4, 0x267B, 0x2605, 0x2692, 0x2753};  // swap, change, fixed, remove, hint
    static const uint32_t kColours[5] = {0xFF1F6FC0, 0xFF1E8A44, 0xFFB0247A, 0xFFC0401A, 0xFFC8A000};
    Canvas tile = studio.TileBlank(back);
    int fx, fy, fw, fh;
    Studio::TileFaceRect(&fx, &fy, &fw, &fh);
    const float cx = static_cast<float>(fx) + static_cast<float>(fw) / 2,
                cy = static_cast<float>(fy) + static_cast<float>(fh) / 2;
    const Rgba colour = Argb(kColours[type - 1]);
    tile.Paint(Circle(cx, cy, 20), VerticalGradient(cy - 20, Scale(colour, 1.4f), cy + 20, Scale(colour, 0.7f)));
    tile.Paint(Ring(cx, cy, 20, 1.5f), Solid(Scale(colour, 0.5f)));
    // Falls back to the bold sans face when the symbol font lacks the glyph.
    FontFace& face = studio.GetFaces().symbols->HasGlyph(kSymbols[type - 1]) ? *studio.GetFaces().symbols
                                                                             : *studio.GetFaces().sansBold;
    const Canvas mask = FittedGlyph(face, kSymbols[type - 1], 26, 26, false);
    // The glyph is centred using integer offsets, so odd sizes sit half a pixel off.
    tile.DrawMask(mask, static_cast<int>(cx) - mask.Width() / 2, static_cast<int>(cy) - mask.Height() / 2,
                  Argb(0xFFFFFFFF));
    return tile;
}

// Linked tiles: a chain across the face. The ends of a link show a padlock-like ring closing
// the chain on a teal disc; the links between them show the chain running through.
Canvas LinkFace(Studio& studio, const Rgba& back, bool end) {
    Canvas tile = studio.TileBlank(back);
    int fx, fy, fw, fh;
    Studio::TileFaceRect(&fx, &fy, &fw, &fh);
    const float cx = static_cast<float>(fx) + static_cast<float>(fw) / 2,
                cy = static_cast<float>(fy) + static_cast<float>(fh) / 2;
    const Rgba teal = Argb(0xFF0E7C86), steel = Argb(0xFF3A4A5A), light = Argb(0xFFE8F4F4);
    // An end shows a lock: a shackle ring above a body with a keyhole dot, on a teal disc.
    if (end) {
        tile.Paint(Circle(cx, cy, 20), VerticalGradient(cy - 20, Scale(teal, 1.4f), cy + 20, Scale(teal, 0.7f)));
        tile.Paint(Ring(cx, cy, 20, 1.5f), Solid(Scale(teal, 0.5f)));
        tile.Paint(Ring(cx, cy - 4, 8, 3.0f), Solid(light));
        tile.Paint(RoundRect(cx - 10, cy + 1, 20, 13, 3), Solid(light));
        tile.Paint(Circle(cx, cy + 7, 2.5f), Solid(Scale(teal, 0.6f)));
    } else {
        // A chain across the face, running on to the tiles beside it: three rings that hold
        // one another, the middle one seen from the side.
        const float left = static_cast<float>(fx), right = static_cast<float>(fx + fw);
        // The two stubs touch the face's left and right edges so the chain seems to continue into
        // the neighbouring tiles.
        tile.Paint(RoundRect(left, cy - 2, 9, 4, 2), Solid(steel));
        tile.Paint(RoundRect(right - 9, cy - 2, 9, 4, 2), Solid(steel));
        tile.Paint(Ring(cx - 12, cy, 7, 3.0f), Solid(steel));
        tile.Paint(Ring(cx + 12, cy, 7, 3.0f), Solid(steel));
        // The teal bar, 18 wide, overlaps both side rings (centred at cx ± 12 with radius 7),
        // joining them as the middle link.
        tile.Paint(RoundRect(cx - 9, cy - 3, 18, 6, 3), Solid(teal));
    }
    return tile;
}

// Builds one INI section per group index. For example, group 44 of the classic set gives "[g44]",
// group=0, type=1 and sprite=tilesets/classic/t44, with an empty effect and EffectType -1.
std::string SetFileText(const std::string& folder, bool logicSet) {
    std::string text = "; Tile groups in order g00 .. g49; made by mkcontent.\n";
    for (int i = 0; i < kTileGroupCount; ++i) {
        const TileGroupInfo info = GetTileGroupInfo(i, logicSet);
        char section[160];
        std::snprintf(section, sizeof section, "[g%02d]\ngroup=%d\ntype=%d\nsprite=%s/t%02d\neffect=\nEffectType=-1\n",
                      i, info.group, info.type, folder.c_str(), i);
        text += section;
    }
    return text;
}

}  // namespace

// Groups 27-30 form family 1 and groups 35-38 family 2. Group 43 is type 6, and groups 44-48 are
// types 1..5 (45 gives type 2). The logic set also marks 42 and 49 as type 7, and 50 and 51 are
// always types 7 and 8.
TileGroupInfo GetTileGroupInfo(int index, bool logicSet) {
    TileGroupInfo info{0, 0};
    if (index >= 27 && index <= 30) info.group = 1;
    if (index >= 35 && index <= 38) info.group = 2;
    if (index == 43) info.type = 6;
    if (index >= 44 && index <= 48) info.type = index - 43;
    if (logicSet && (index == 42 || index == 49)) info.type = 7;
    if (index == 50) info.type = 7;
    if (index == 51) info.type = 8;
    return info;
}

std::vector<std::string> MakeTileSets(Studio& studio) {
    struct SetLook {
        const char* folder;
        uint32_t back;
        bool logic;
        bool lacquer;
    };
    // The order of this array sets the catalogue numbers and which sets MakeHelpPictures gets: the
    // first is classic and the last is pairs.
    const SetLook sets[] = {
            {"tilesets/classic", 0xFF1E7A5A, false, false},
            {"tilesets/lacquer", 0xFF8A2A2A, false, true},
            {"tilesets/pairs", 0xFF2A4A8A, true, false},
    };
    FontFace& symbols = *studio.GetFaces().symbols;
    std::vector<std::string> files;
    int fx, fy, fw, fh;
    Studio::TileFaceRect(&fx, &fy, &fw, &fh);
    std::vector<std::vector<Canvas>> paintedSets;
    for (const SetLook& look : sets) {
        const Rgba back = Argb(look.back);
        std::vector<Canvas> painted;
        for (int i = 0; i < kTileGroupCount; ++i) {
            Canvas tile;
            // Lacquer replaces only the 42 dealt faces; its special faces come from the shared
            // painters below.
            if (i < 42 && look.lacquer) {
                tile = LacquerFace(studio, i, back);
            } else if (i < 42 && !look.logic) {
                const FaceSpec spec = ClassicFace(i);
                tile = studio.TileBlank(back);
                const bool corner = spec.corner[0] != 0;
                if (spec.colour == DotColour) {
                    PaintDots(tile, spec.rank);
                } else {
                    // Corner faces leave 10 pixels of height instead of 6 so the glyph clears the
                    // number. Bamboo is emboldened more (1.3 against 0.9).
                    const Canvas mask = Emboldened(FittedGlyph(symbols, spec.codePoint, fw - 6 - 2 * kBoldPad,
                                                               fh - (corner ? 10 : 6) - 2 * kBoldPad, true),
                                                   spec.colour == BambooColour ? 1.3f : 0.9f);
                    PaintGlyphOnTile(tile, mask, spec.colour, spec.rank, Rgba(), corner ? 3.0f : 0.0f);
                }
                // The corner colour is sampled near the top centre of the glyph; for characters, v
                // = 0.2 gives navy.
                if (spec.corner[0] != 0) PaintCorner(studio, tile, spec.corner, spec.colour(0.5f, 0.2f, spec.rank));
            } else if (i < 42) {
                const LogicPair& pair = kLogicPairs[i / 2];
                const uint32_t cp = i % 2 == 0 ? pair.first : pair.second;
                tile = studio.TileBlank(back);
                FontFace& face = symbols.HasGlyph(cp) ? symbols : *studio.GetFaces().sansBold;
                const Canvas mask =
                        Emboldened(FittedGlyph(face, cp, fw - 10 - 2 * kBoldPad, fh - 16 - 2 * kBoldPad, false), 0.9f);
                // Both members of a pair are inked in the pair's own colour, which is what ties
                // them together visually.
                PaintGlyphOnTile(tile, mask, GlyphInk(), 0, Argb(pair.colour), 0);
            } else if (i == 42) {
                tile = FaceDown(studio, back);
            } else if (i == 43) {
                tile = CollectionFace(studio, back);
            } else if (i < 49) {
                tile = ToolFace(studio, back, i - 43);
            } else if (i == 49) {
                tile = studio.TileBlank(back);
            } else {
                tile = LinkFace(studio, back, i == 50);
            }
            char name[32];
            std::snprintf(name, sizeof name, "/t%02d", i);
            studio.Save(std::string(look.folder) + name, tile);
            // A copy of each picture is kept for the help pictures after all sets are painted.
            painted.push_back(tile);
        }
        paintedSets.push_back(std::move(painted));
        const std::string file = std::string(look.folder) + ".set";
        WriteText(studio.Root(), file, SetFileText(look.folder, look.logic), true);
        files.push_back(file);
    }
    // Uses the classic set's pictures and the pairs set's pictures.
    MakeHelpPictures(studio, paintedSets.front(), paintedSets.back());
    std::string index = "[Tilesets]\n";
    // Keys run 0, 1, 2 in the order of the sets array.
    for (size_t i = 0; i < files.size(); ++i) index += std::to_string(i) + "=" + files[i] + "\n";
    WriteText(studio.Root(), "tilesets/tilesets.set", index, true);
    return files;
}

}  // namespace mkcontent
