/*
 * Loads, advances and draws a frame animation over a sprite sheet. LoadFile reads an INI file and
 * passes its Main section, plus the sheet section it names, to LoadFromSections, which fills the
 * per-entry tables of frames, delays, scales, angles and colours. Start resets the play state.
 * Each Update then advances one tick, steps through the frame list by delay, refreshes the tint
 * and rebuilds the transform from scale, angle and position. Draw and DrawTransformed write the
 * current frame's rectangle into the sheet and draw it. The sheet is owned only while sheetOwned
 * is set, and every setter deletes an owned sheet before replacing it.
 */
#include "engine/anim/AnimObject2.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/anim/EngineHooks.h"
#include "engine/anim/SpriteSheet.h"
#include "engine/util/ComString.h"
#include "engine/util/IniFile.h"
#include "graphics/DrawMode.h"
#include "graphics/Graphics.h"
#include "platform/CrtRand.h"
#include "resources/base/StringUtils.h"

namespace {

// A start colour equal to this means no colour cycle in UpdateColour, and this colour pads a short
// Colors list.
const Velm::Color kOpaqueBlack(0, 0, 0, 255);

// Alpha is left out, so a cycle between colours that differ only in alpha takes the direct-copy
// branch while its alpha still blends.
bool SameRgb(const Velm::Color& a, const Velm::Color& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// A position from the file, held within +-kMaxPosition; 0 for a value that is not a number.
float ReadPosition(const IniSection_t& section, const char* key) {
    const float value = section.GetFloat(key, 0);
    // value == value is false only for NaN, which becomes 0 instead of reaching std::clamp.
    return value == value ? std::clamp(value, -AnimObject2::kMaxPosition, AnimObject2::kMaxPosition) : 0.0f;
}

// Callers treat an empty result as "use the single-value key" for that table.
std::vector<std::string> SplitKey(const IniSection_t& section, const char* key) {
    std::string text;
    section.GetString(key, "", text);
    std::vector<std::string> items;
    com_string::Split(text.c_str(), ',', items);
    return items;
}

}  // namespace

// Starts done, so Update, UpdateTransform and drawing do nothing until Start.
AnimObject2::AnimObject2() { done = true; }

AnimObject2::AnimObject2(const AnimObject2& other) : DrawObject(other) {
    // Member-wise copy of everything, then the copy gives up ownership of the sheet: two
    // owners would delete it twice.
    userValue = other.userValue;
    additive = other.additive;
    spin = other.spin;
    startColour = other.startColour;
    endColour = other.endColour;
    currentColour = other.currentColour;
    colourPeriod = other.colourPeriod;
    startFrame = other.startFrame;
    stayOnLast = other.stayOnLast;
    holding = other.holding;
    stopped = other.stopped;
    sheet = other.sheet;
    sheetOwned = false;
    transform = other.transform;
    x = other.x;
    y = other.y;
    frameTick = other.frameTick;
    age = other.age;
    angle = other.angle;
    scale = other.scale;
    frameIndex = other.frameIndex;
    colourTable = other.colourTable;
    frames = other.frames;
    delays = other.delays;
    scales = other.scales;
    angles = other.angles;
    frameCount = other.frameCount;
    neverEnding = other.neverEnding;
    centred = other.centred;
}

AnimObject2::~AnimObject2() {
    // Only an owned sheet is deleted; cached and external sheets outlive this object.
    if (sheetOwned) delete sheet;
}

void AnimObject2::LoadFile(const std::string& fileName) {
    IniFile_t ini;
    ini.Load(fileName, true);
    // A file that loads no section leaves the animation unchanged.
    if (ini.GetSectionCount() == 0) return;
    std::string spriteName;
    ini.GetSection("Main").GetString("Sprite", "", spriteName);
    // Static, so the reference passed on stays valid. An empty sheet section makes
    // LoadFromSections treat the Sprite value as a sheet file name instead.
    static const IniSection_t kEmpty;
    const IniSection_t* sheetSection = ini.FindSection(spriteName);
    LoadFromSections(ini.GetSection("Main"), sheetSection != nullptr ? *sheetSection : kEmpty, fileName);
}

void AnimObject2::LoadFromSections(const IniSection_t& main, const IniSection_t& sheetSection,
                                   const std::string& fileName) {
    // Only frames and delays are cleared here. The other tables are reassigned below, except
    // colourTable, which keeps its contents when no colour key is present.
    frames.clear();
    delays.clear();

    x = ReadPosition(main, "X");
    y = ReadPosition(main, "Y");
    neverEnding = main.GetInt("NeverEnding", 1) == 1;
    stayOnLast = main.GetInt("StayOnLast", 0) == 1;

    if (sheetSection.GetCount() > 0) {
        // The cache key is the animation's file name, so loading the same file again returns the
        // cached sheet rather than parsing the section anew.
        SetSprite(GetSpriteSheetFromSection(fileName, sheetSection, true, true));
    } else {
        std::string spriteName;
        main.GetString("Sprite", "", spriteName);
        if (!spriteName.empty())
            SetSpriteByName(spriteName);
        else
            SetSprite(nullptr);
    }

    for (const std::string& item : SplitKey(main, "Frames")) {
        // frame stays 0 when ScanInt does not write it.
        int frame = 0;
        const char* text = item.c_str();
        com_string::ScanInt(text, &frame);
        frames.push_back(frame);
    }
    // When their list keys are given, delays, scales and angles get at least frameCount entries;
    // when they are not, they get exactly frameCount.
    frameCount = static_cast<unsigned>(frames.size());

    // Per-entry tables: as long as the longer of the list and the frame list; a missing list
    // gives every entry the single-value key.
    const std::vector<std::string> delayItems = SplitKey(main, "FrameDelays");
    if (delayItems.empty()) {
        delays.assign(frameCount, main.GetInt("FrameDelay", 0));
    } else {
        // Example: FrameDelays "5,3" with four frames gives {5, 3, 0, 0}; a zero delay moves on at
        // the next tick.
        delays.assign(std::max<size_t>(delayItems.size(), frameCount), 0);
        for (size_t i = 0; i < delayItems.size(); ++i) {
            const char* text = delayItems[i].c_str();
            com_string::ScanInt(text, &delays[i]);
        }
    }

    const std::vector<std::string> scaleItems = SplitKey(main, "Scales");
    if (scaleItems.empty()) {
        scales.assign(frameCount, main.GetFloat("Scale", 1.0f));
    } else {
        // Entries past the Scales list hold scale 0.
        scales.assign(std::max<size_t>(scaleItems.size(), frameCount), 0.0f);
        for (size_t i = 0; i < scaleItems.size(); ++i) std::sscanf(scaleItems[i].c_str(), "%f", &scales[i]);
    }

    // Only the key's presence matters; its value is not read.
    if (main.HasKey("RandomAngle")) angle = static_cast<float>(plat::CrtRand() * 0.00019165624591230046);

    if (!main.HasKey("UseDeltaAngle")) {
        const std::vector<std::string> angleItems = SplitKey(main, "Angles");
        if (angleItems.empty()) {
            angles.assign(frameCount, main.GetFloat("Angle", 0));
        } else {
            angles.assign(std::max<size_t>(angleItems.size(), frameCount), 0.0f);
            for (size_t i = 0; i < angleItems.size(); ++i) std::sscanf(angleItems[i].c_str(), "%f", &angles[i]);
        }
    } else {
        // Held in range so the sign test here and std::abs in UpdateTransform stay defined.
        spin = std::clamp(main.GetInt("UseDeltaAngle", 0), -kMaxSpin, kMaxSpin);
        angles.assign(frameCount, 0.0f);
        if (frameCount > 0) {
            angles[0] = main.GetFloat("Angle", 0);
            // Example: four frames, Angle 0 and a positive spin give 0, 90, 180, 270. A negative
            // spin counts down, and those values are not wrapped, since only values above 360 are
            // reduced.
            const float stepDegrees = 360.0f / static_cast<float>(frameCount) * (spin < 0 ? -1.0f : 1.0f);
            for (unsigned i = 1; i < frameCount; ++i) {
                float a = angles[i - 1] + stepDegrees;
                if (a > 360.0f) a -= 360.0f;
                angles[i] = a;
            }
        }
    }
    // File angles are degrees; every table entry is turned into radians here, after either branch.
    for (float& a : angles) a *= 0.017453292f;

    additive = main.GetInt("DrawAdditive", 0) == 1;

    if (main.HasKey("StartColor")) {
        startColour = Velm::Color(static_cast<int>(main.GetHex("StartColor", 0)));
        endColour = Velm::Color(static_cast<int>(main.GetHex("EndColor", 0)));
        // Start, end, start: UpdateColour blends entry 0 to 1 in the first half of the period and
        // entry 1 to 2 in the second, so the cycle returns to the start colour.
        colourTable = {startColour, endColour, startColour};
        colourPeriod = main.GetInt("ColorDelay", 0);
    } else {
        const std::vector<std::string> colourItems = SplitKey(main, "Colors");
        if (!colourItems.empty()) {
            // Entries past the Colors list are opaque black.
            colourTable.assign(std::max<size_t>(colourItems.size(), frameCount), kOpaqueBlack);
            for (size_t i = 0; i < colourItems.size(); ++i) {
                int value = 0;
                Velm::StringTo32Bits(colourItems[i], &value);  // an item that does not parse counts as 0
                colourTable[i] = Velm::Color(value);
            }
        } else {
            const unsigned colour = main.GetHex("Color", 0);
            // A Color of 0 leaves the table as it was.
            if (colour != 0) colourTable.assign(frameCount, Velm::Color(static_cast<int>(colour)));
        }
    }

    // Not checked here; Start falls back to frame 0 when this is outside the frame list.
    startFrame = main.GetInt("StartFrame", 0);
    // A freshly constructed object is still done, so this rebuilds nothing until Start.
    UpdateTransform();
}

void AnimObject2::SetSprite(SpriteSheet_t* newSheet) {
    // The caller keeps ownership of newSheet; only a sheet this object owned is freed first.
    if (sheetOwned) delete sheet;
    sheet = newSheet;
    sheetOwned = false;
}

void AnimObject2::SetSpriteByName(const std::string& fileName) {
    if (sheetOwned) delete sheet;
    sheetOwned = false;
    // The pointer belongs to the sheet cache and is null when the file does not load.
    sheet = GetSpriteSheet(fileName, true, true);
}

void AnimObject2::SetSpriteCopy(const SpriteSheet_t* source) {
    if (sheetOwned) delete sheet;
    sheet = nullptr;
    sheetOwned = false;
    if (source == nullptr) return;
    // Assign copies the image pointer, rectangles, current rectangle, name and draw offsets into a
    // sheet that this object later deletes itself.
    sheet = new SpriteSheet_t;
    sheet->Assign(*source);
    sheetOwned = true;
}

void AnimObject2::SetColor(const Velm::Color& colour) {
    // An empty table gets one entry per frame, and at least one. During a cycle, all three entries
    // become this colour, so the blend stays constant.
    if (colourTable.empty()) colourTable.resize(std::max<size_t>(frames.size(), 1));
    for (Velm::Color& c : colourTable) c = colour;
    currentColour = colour;
}

void AnimObject2::SetPositionF(float px, float py) {
    x = px;
    y = py;
    UpdateTransform();
}

void AnimObject2::Start() {
    age = 0;
    // A start frame outside the frame list would index past the tables: start at the first.
    frameIndex = startFrame >= 0 && static_cast<unsigned>(startFrame) < frameCount ? startFrame : 0;
    holding = false;
    stopped = false;
    done = false;
    frameTick = 0;
    // The qualified call rebuilds this class's transform even when a subclass overrides
    // UpdateTransform.
    AnimObject2::UpdateTransform();
}

int AnimObject2::DelayDivisor(int index) const {
    // Outside the delay table the delay counts as 0. A zero or negative delay becomes 1, so the
    // interpolations never divide by zero.
    const int delay = index >= 0 && index < static_cast<int>(delays.size()) ? delays[index] : 0;
    return std::max(delay, 1);
}

bool AnimObject2::Update() {
    // A stopped or done animation, or one with no frames, neither advances nor ages.
    if (IsStopped() || done || frames.empty()) return done;
    ++frameTick;
    ++age;
    const int delay = frameIndex < static_cast<int>(delays.size()) ? delays[frameIndex] : 0;
    // With delay 3, the frame changes on the third Update after the last change; a delay of 0 or
    // below changes it on every tick.
    if (frameTick >= delay) {
        frameTick = 0;
        ++frameIndex;
        // Past the end, stayOnLast wins over neverEnding: it holds the last frame, and holding
        // freezes the colour cycle. Otherwise the animation loops to 0, or finishes on the last
        // frame.
        if (frameIndex >= static_cast<int>(frameCount)) {
            if (stayOnLast) {
                frameIndex = static_cast<int>(frameCount) - 1;
                holding = true;
            } else if (neverEnding) {
                frameIndex = 0;
            } else {
                done = true;
                frameIndex = static_cast<int>(frameCount) - 1;
            }
        }
    }
    // A finished animation keeps its last tint.
    if (!done) UpdateColour();
    // The frame animation's own rebuild: a moving subclass moves only in Advance.
    AnimObject2::UpdateTransform();
    return done;
}

void AnimObject2::UpdateColour() {
    // A cycle needs a period of at least 2, so half is never 0, and a start colour other than
    // opaque black.
    if (colourPeriod >= 2 && startColour != kOpaqueBlack) {
        if (holding || colourTable.empty()) return;
        const int half = colourPeriod / 2;
        const int phase = age % colourPeriod;
        // An odd period reaches a third pair index on its last tick; reads stop at the table's
        // last entry (the start colour again) instead of running past it.
        const int last = static_cast<int>(colourTable.size()) - 1;
        // Example: period 10 gives half 5. Ticks 0 to 4 of each period blend entry 0 to 1 and
        // ticks 5 to 9 blend entry 1 to 2, with f = (age % 5) / 5 running 0, 0.2 up to 0.8.
        const int pair = phase / half;
        const Velm::Color& first = colourTable[std::min(pair, last)];
        const Velm::Color& second = colourTable[std::min(pair + 1, last)];
        const float f = static_cast<float>(age % half) / (colourPeriod * 0.5f);
        if (SameRgb(first, second)) {
            currentColour.red = first.red;
            currentColour.green = first.green;
            currentColour.blue = first.blue;
        } else {
            // Colours are blended in HSL, one byte lane at a time starting from the lowest byte,
            // then turned back into RGB; each lane's result truncates toward zero.
            const unsigned a = EngineHooks::RGBToHSL(first.red, first.green, first.blue);
            const unsigned b = EngineHooks::RGBToHSL(second.red, second.green, second.blue);
            int hsl[3];
            for (int lane = 0; lane < 3; ++lane) {
                const int va = static_cast<int>((a >> (8 * lane)) & 0xFF);
                const int vb = static_cast<int>((b >> (8 * lane)) & 0xFF);
                hsl[lane] = va + static_cast<int>((vb - va) * f);
            }
            const unsigned rgb = EngineHooks::HSLToRGB(hsl[0], hsl[1], hsl[2]);
            // The packed result holds red in bits 16 to 23, green in bits 8 to 15 and blue in bits
            // 0 to 7.
            currentColour.red = static_cast<int>((rgb >> 16) & 0xFF);
            currentColour.green = static_cast<int>((rgb >> 8) & 0xFF);
            currentColour.blue = static_cast<int>(rgb & 0xFF);
        }
        // Alpha blends linearly in both branches, even when the RGB is copied.
        currentColour.alpha = first.alpha + static_cast<int>((second.alpha - first.alpha) * f);
    } else if (!colourTable.empty()) {
        // Without a cycle the tint is the current frame's entry, clamped so that a short table
        // repeats its last entry.
        const int index = std::clamp(frameIndex, 0, static_cast<int>(colourTable.size()) - 1);
        currentColour = colourTable[index];
    }
}

void AnimObject2::UpdateTransform() {
    // While done, the last transform stays in place.
    if (done) return;
    // Rebuilt from scratch on each call: scale, then rotation, then translation to the position.
    transform.Reset();
    const int i = frameIndex;
    // Scale blends from this entry toward the next, wrapping at the table's end, over the frame's
    // delay. Example: scales {1, 2}, delay 4 and frameTick 2 give 1 + (2 - 1) / 4 * 2 = 1.5. A
    // single-entry table leaves scale as it was.
    if (scales.size() >= 2 && i >= 0 && i < static_cast<int>(scales.size())) {
        const float next = scales[(i + 1) % scales.size()];
        scale = scales[i] + (next - scales[i]) / static_cast<float>(DelayDivisor(i)) * static_cast<float>(frameTick);
    }
    if (scale != 1.0f) transform.Scale(scale, scale);
    if (angles.size() >= 2 && i >= 0 && i < static_cast<int>(angles.size())) {
        // An angle table longer than the frame list wraps at frameCount, so the last frame blends
        // back toward the first entry.
        const size_t wrap = frameCount > 0 ? frameCount : angles.size();
        if (spin == 0) {
            const float next = angles[(i + 1) % wrap];
            angle = angles[i] +
                    (next - angles[i]) / static_cast<float>(DelayDivisor(i)) * static_cast<float>(frameTick);
        } else if (frameCount > 0) {
            // With spin, the angle accumulates rather than being recomputed, so every
            // UpdateTransform call advances the turn, not only those from Update.
            const float step = 360.0f / static_cast<float>(frameCount) / static_cast<float>(DelayDivisor(i)) /
                               static_cast<float>(std::abs(spin));
            angle += spin > 0 ? step : -step;
        }
    }
    if (angle != 0) transform.Rotate(angle);
    transform.Translate(x, y);
}

void AnimObject2::Draw(Velm::Graphics* g) { DrawSheet(g, false); }

void AnimObject2::DrawTransformed(Velm::Graphics* g) { DrawSheet(g, true); }

void AnimObject2::DrawSheet(Velm::Graphics* g, bool transformed) {
    // Nothing is drawn without a sheet or once done.
    if (sheet == nullptr || done) return;
    if (!frames.empty() && frameIndex >= 0 && frameIndex < static_cast<int>(frames.size())) {
        const int rect = frames[frameIndex];
        // The rectangle is written into the sheet itself, which a cached sheet shares with every
        // animation using it, so it is set again just before each draw. An index outside the
        // sheet's rectangles keeps the previous rectangle.
        if (rect >= 0 && rect < static_cast<int>(sheet->rects.size())) sheet->currentRect = sheet->rects[rect];
    }
    // Pushed so the draw mode and tint colour do not carry over to later drawing.
    g->PushState();
    g->SetDrawMode(additive ? Velm::DRAWMODE_ADDITIVE : Velm::DRAWMODE_NORMAL);
    const bool tint =
            currentColour.red != 0 || currentColour.green != 0 || currentColour.blue != 0 || currentColour.alpha != 0;
    if (tint) {
        g->SetTintImages(true);
        g->SetColor(currentColour);
    }
    if (transformed)
        sheet->DrawTransformed(g, transform);
    else
        sheet->DrawAt(g, x, y, centred);
    // Tinting is switched off whether or not it was switched on, before the state is popped.
    g->SetTintImages(false);
    g->PopState();
}

void AnimObject2::CopyFrom(const AnimObject2& other) {
    // Copies the tables and the play state but leaves age, angle, scale, spin, holding and
    // currentColour as they were; the transform is rebuilt through SetPositionF at the end.
    done = other.done;
    stopped = other.stopped;
    // Shares the other object's sheet without owning it, after freeing any sheet this object
    // owned.
    if (sheetOwned) delete sheet;
    sheet = other.sheet;
    sheetOwned = false;
    frameTick = other.frameTick;
    frameIndex = other.frameIndex;
    frames = other.frames;
    delays = other.delays;
    scales = other.scales;
    angles = other.angles;
    colourTable = other.colourTable;
    additive = other.additive;
    frameCount = other.frameCount;
    userValue = other.userValue;
    startColour = other.startColour;
    endColour = other.endColour;
    colourPeriod = other.colourPeriod;
    startFrame = other.startFrame;
    stayOnLast = other.stayOnLast;
    neverEnding = other.neverEnding;
    centred = other.centred;
    SetPositionF(other.x, other.y);
}
