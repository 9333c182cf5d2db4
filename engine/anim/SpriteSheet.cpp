/*
 * Loads sprite sheets, which are lists of image rectangles with one current rectangle, from INI
 * sections, and draws the current rectangle of their image. Sheets are shared through one
 * process-wide cache keyed by file name or caller key. The lookup functions create and load a
 * sheet on first request, register its image files with the engine hooks, and fill in its image
 * pointer when asked, either at once or later through ResolveSpriteSheetImages. The cache owns
 * every sheet it holds until ClearSpriteSheetCache deletes them all.
 */
#include "engine/anim/SpriteSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/anim/EngineHooks.h"
#include "engine/util/ComString.h"
#include "engine/util/IniFile.h"
#include "graphics/Graphics.h"
#include "graphics/Transform.h"

namespace {

std::map<std::string, SpriteSheet_t*>& Cache() {
    // A function-local static is built on first use, so lookups made during static initialisation
    // still find it.
    static std::map<std::string, SpriteSheet_t*> cache;
    return cache;
}

bool Contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

}  // namespace

bool SpriteSheet_t::LoadFile(const std::string& fileName) {
    IniFile_t ini;
    ini.Load(fileName, true);
    if (ini.GetSectionCount() == 0) return false;
    return LoadFromSection(ini.GetSection("Main"));
}

bool SpriteSheet_t::LoadFromSection(const IniSection_t& section) {
    section.GetString("ImageFile", "", imageFile);
    section.GetString("AlphaFile", "", alphaFile);
    section.GetString("Attributes", "", attributes);
    const int colCount = section.GetInt("ColCount", 0);
    const int rowCount = section.GetInt("RowCount", 0);
    std::string rectsText;
    section.GetString("Rects", "", rectsText);
    const int activeRect = section.GetInt("ActiveRect", 0);

    std::vector<std::string> items;
    // Rects is a ';'-separated list of "x,y,width,height" items; parsed rectangles are appended to
    // any the sheet already holds.
    com_string::Split(rectsText.c_str(), ';', items);
    for (const std::string& item : items) {
        // An item with fewer than four numbers (or one beyond the int range) is not a rectangle
        // and is left out.
        int v[4] = {0, 0, 0, 0};
        if (com_string::ScanInts(item, ',', v, 4) != 4) continue;
        // Each value is held within +-kMaxRectValue.
        for (int& value : v) value = std::clamp(value, -kMaxRectValue, kMaxRectValue);
        rects.emplace_back(v[0], v[1], v[2], v[3]);
    }
    // Grids larger than kMaxGridCells come only from broken files.
    if (!rects.empty() && colCount > 0 && rowCount > 0 &&
        static_cast<long long>(colCount) * rowCount <= kMaxGridCells) {
        // Copied by value, because emplace_back below may reallocate the vector.
        const Velm::Rect first = rects.front();
        for (int row = 0; row < rowCount; ++row) {
            for (int col = 0; col < colCount; ++col) {
                // Grid cells step from the first rectangle by its size, and cell (0,0) is that
                // rectangle itself. Example: first {0,0,32,32}, ColCount 2 and RowCount 2 add
                // {32,0}, {0,32} and {32,32} after every listed rectangle.
                if (row == 0 && col == 0) continue;
                rects.emplace_back(first.x + col * first.width, first.y + row * first.height, first.width,
                                   first.height);
            }
        }
    }
    // An index outside the list leaves the current rectangle empty.
    if (activeRect >= 0 && activeRect < static_cast<int>(rects.size())) currentRect = rects[activeRect];
    // True even for a section with no rectangles.
    return true;
}

void SpriteSheet_t::Assign(const SpriteSheet_t& other) {
    // Copies the image pointer and geometry only; the file names and attributes stay as they were.
    image = other.image;
    rects = other.rects;
    currentRect = other.currentRect;
    name = other.name;
    drawOffsetX = other.drawOffsetX;
    drawOffsetY = other.drawOffsetY;
}

void SpriteSheet_t::DrawAt(Velm::Graphics* g, float x, float y, bool centred) {
    if (image == nullptr) return;
    if (centred) {
        // Centring moves the top-left corner up and left by half the current rectangle.
        x -= currentRect.width / 2;
        y -= currentRect.height / 2;
    }
    if (EngineHooks::Is3DAccelerated())
        g->DrawImageF(image, x, y, currentRect);
    else
        // Rounded down, not towards zero: pictures laid side by side across the left or top
        // edge would overlap by a pixel.
        g->DrawImage(image, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), currentRect);
}

void SpriteSheet_t::DrawTransformed(Velm::Graphics* g, const Velm::Transform& transform) {
    // A sheet whose image is still missing draws nothing.
    if (image == nullptr) return;
    if (EngineHooks::Is3DAccelerated())
        g->DrawImageTransformF(image, transform, currentRect, drawOffsetX, drawOffsetY);
    else
        g->DrawImageTransform(image, transform, currentRect, drawOffsetX, drawOffsetY);
}

SpriteImageAttributes_t ParseSpriteImageAttributes(const std::string& text, bool is3DAccelerated) {
    SpriteImageAttributes_t a;
    // Keywords match as case-sensitive substrings anywhere in the text; nopal turns palettising
    // off, and every other keyword turns its flag on.
    a.palletize = !Contains(text, "nopal");
    a.a4r4g4b4 = Contains(text, "a4r4g4b4");
    a.ddSurface = Contains(text, "ddsurface");
    a.discardBits = Contains(text, "nobits") || (is3DAccelerated && Contains(text, "nobits3d")) ||
                    (!is3DAccelerated && Contains(text, "nobits2d"));
    a.a8r8g8b8 = Contains(text, "a8r8g8b8");
    a.minSubdivide = Contains(text, "minsubdivide");
    a.noAlpha = Contains(text, "noalpha");
    return a;
}

namespace {

SpriteSheet_t* FinishLookup(SpriteSheet_t* sheet, bool isNew, bool resolve, bool registerImage) {
    // A new sheet registers its image files only when asked; a cached sheet without an image
    // pointer registers them again on every lookup.
    if ((isNew && registerImage) || (!isNew && sheet->image == nullptr))
        EngineHooks::AddSpriteImage(sheet->imageFile, sheet->alphaFile, sheet->attributes);
    // A null result leaves the pointer empty for a later lookup or for ResolveSpriteSheetImages.
    if (resolve && sheet->image == nullptr) sheet->image = EngineHooks::GetImagePtr(sheet->imageFile);
    return sheet;
}

}  // namespace

SpriteSheet_t* GetSpriteSheet(const std::string& fileName, bool resolve, bool registerImage) {
    auto& cache = Cache();
    auto it = cache.find(fileName);
    if (it != cache.end()) return FinishLookup(it->second, false, resolve, registerImage);
    auto* sheet = new SpriteSheet_t;
    // A file that fails to load is not cached, so the next request tries the file again.
    if (!sheet->LoadFile(fileName)) {
        delete sheet;
        return nullptr;
    }
    sheet->name = fileName;
    cache[fileName] = sheet;
    return FinishLookup(sheet, true, resolve, registerImage);
}

SpriteSheet_t* GetSpriteSheetFromSection(const std::string& key, const IniSection_t& section, bool resolve,
                                         bool registerImage) {
    auto& cache = Cache();
    auto it = cache.find(key);
    // Shares the map with GetSpriteSheet, so a key equal to a loaded file name returns that file's
    // sheet.
    if (it != cache.end()) return FinishLookup(it->second, false, resolve, registerImage);
    auto* sheet = new SpriteSheet_t;
    // The result is not checked; the sheet is cached even when the section holds nothing.
    sheet->LoadFromSection(section);
    sheet->name = key;
    cache[key] = sheet;
    return FinishLookup(sheet, true, resolve, registerImage);
}

void ResolveSpriteSheetImages() {
    for (auto& entry : Cache()) {
        // Fills in the image pointers of sheets that were looked up before their images existed.
        if (entry.second->image == nullptr) entry.second->image = EngineHooks::GetImagePtr(entry.second->imageFile);
    }
}

void ClearSpriteSheetCache() {
    // Every pointer handed out by the lookups is invalid afterwards, including those that
    // animations hold without owning.
    for (auto& entry : Cache()) delete entry.second;
    Cache().clear();
}
