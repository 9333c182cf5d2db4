/*
 * Tiles one sprite frame across a clipped area and scrolls it. Loading reads the speeds and the
 * area, and every way of setting the sheet re-reads the tile size. Advance moves the scroll
 * offsets by speed times ticks and wraps them once they cover a tile. Draw reuses the inherited
 * position x, y as each tile's centre, so the loaded position is kept separately as originX,
 * originY.
 */
#include "engine/anim/TiledScrollAnim.h"

#include <algorithm>

#include "engine/anim/SpriteSheet.h"
#include "engine/util/IniFile.h"
#include "graphics/Graphics.h"

void TiledScrollAnim_t::TakeTileSize() {
    // Without a sheet there is no tile: Draw then draws nothing.
    tileWidth = sheet != nullptr ? sheet->currentRect.width : 0;
    tileHeight = sheet != nullptr ? sheet->currentRect.height : 0;
}

void TiledScrollAnim_t::LoadFromSections(const IniSection_t& mainSection, const IniSection_t& sheetSection,
                                         const std::string& fileName) {
    AnimObject2::LoadFromSections(mainSection, sheetSection, fileName);
    originX = static_cast<int>(x);
    originY = static_cast<int>(y);
    speedX = mainSection.GetFloat("SpeedX", 0);
    speedY = mainSection.GetFloat("SpeedY", 0);
    // Tiles are laid over the area in float steps, which would stop adding up beyond 2^24.
    const int most = static_cast<int>(kMaxPosition);
    areaWidth = std::clamp(mainSection.GetInt("Width", 0), 0, most);
    areaHeight = std::clamp(mainSection.GetInt("Height", 0), 0, most);
    TakeTileSize();
}

void TiledScrollAnim_t::SetSpriteByName(const std::string& fileName) {
    AnimObject2::SetSpriteByName(fileName);
    TakeTileSize();
}

void TiledScrollAnim_t::SetSprite(SpriteSheet_t* newSheet) {
    AnimObject2::SetSprite(newSheet);
    TakeTileSize();
}

void TiledScrollAnim_t::Start() {
    scrollX = 0;
    scrollY = 0;
    AnimObject2::Start();
}

void TiledScrollAnim_t::Advance(float ticks) {
    scrollX += ticks * speedX;
    scrollY += ticks * speedY;
    // Wrapping at a whole tile leaves the pattern unchanged: with speedX 2 and tileWidth 64,
    // scrollX reaches 64 after 32 ticks and restarts at 0.
    if (scrollX >= tileWidth || scrollX <= -tileWidth) scrollX = 0;
    if (scrollY > tileHeight || scrollY <= -tileHeight) scrollY = 0;
}

void TiledScrollAnim_t::Draw(Velm::Graphics* g) {
    // A tile of no size would never step across the area.
    if (tileWidth <= 0 || tileHeight <= 0) return;
    g->PushState();
    g->Translate(originX, originY);
    g->SetClipRect(Velm::Rect(0, 0, areaWidth, areaHeight));
    // Columns start one tile left of the scroll offset so that the gap it opens is covered: with
    // tileWidth 64 and scrollX 10, tiles lie at -54, 10, 74 and so on. When the offset is 0, only
    // the first row starts at 0 instead.
    const float rowStartX = scrollX - tileWidth;
    const float x0 = rowStartX == -tileWidth ? 0.0f : rowStartX;
    const float y0 = scrollY - tileHeight == -tileHeight ? 0.0f : scrollY - tileHeight;
    bool firstRow = true;
    for (float ty = y0; ty < areaHeight; ty += tileHeight) {
        for (float tx = firstRow ? x0 : rowStartX; tx < areaWidth; tx += tileWidth) {
            // The transform centres the frame on x, y, so each tile's corner is shifted by half a
            // tile.
            x = tx + tileWidth / 2;
            y = ty + tileHeight / 2;
            AnimObject2::UpdateTransform();
            AnimObject2::Draw(g);
        }
        firstRow = false;
    }
    g->PopState();
}
