/*
 * Draws the adventure's stage map images for the content builder. MakeStageMaps reads the stage
 * list and loads each stage; for each of its levels it finds the board layout the builder knows,
 * turns that layout's tiles into a miniature board picture and places the picture above the
 * level's map marker. StageMap then paints one 1024 by 768 map in layers: parchment, the scenery's
 * backdrop, a dotted road through the markers, the ground under each landmark, the landmarks with
 * soft shadows and a title cartouche. The n-th stage in the list uses the n-th entry of
 * kSceneries, so the list may hold no more stages than there are sceneries.
 */
#include "tools/mkcontent/AdventureMaps.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/util/IniFile.h"
#include "game/shell/StageCatalogue.h"
#include "tools/mkcontent/Scenery.h"
#include "tools/mkcontent/Studio.h"

namespace mkcontent {

namespace {

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

const Rgba kInk = Argb(0xFF3A2410);

// An inked outline of the shape: a line of the given width along its edge.
void Outline(Canvas& c, const Distance& shape, float width, int bx, int by, int bw, int bh) {
    // |d| - width/2 is negative only within width/2 of the shape's edge, on either side, which
    // gives a band centred on the edge; painting is limited to the box bx, by, bw, bh.
    c.Paint([&](float x, float y) { return std::fabs(shape(x, y)) - width / 2; }, Solid(kInk), bx, by, bw, bh);
}

void Cartouche(Studio& s, Canvas& c, const char* name) {
    // The shadow is drawn on a canvas of its own so that its alpha can be blurred, and it is then
    // laid 4 across and 6 down under the plaque at 35 percent.
    Canvas shadow(1024, 140);
    shadow.Paint(RoundRect(262, 28, 500, 76, 14), Solid(Argb(0xFF000000)));
    c.DrawMask(shadow.BlurredAlpha(4), 4, 6, Argb(0xFF000000), 0.35f);
    // The plaque spans 262 to 762 across and 24 to 100 down; the paint box 250, 14, 524, 100
    // leaves room round it for the outline and corners.
    c.Paint(RoundRect(262, 24, 500, 76, 14), VerticalGradient(24, Argb(0xFFFBF0D0), 100, Argb(0xFFE8CF98)), 250, 14,
            524, 100);
    Outline(c, RoundRect(262, 24, 500, 76, 14), 2.5f, 250, 14, 524, 100);
    // A thinner second line, 8 pixels inside the first, forms the inner border.
    Outline(c, RoundRect(270, 32, 484, 60, 10), 1.0f, 250, 14, 524, 100);
    CaptionStyle style;
    style.pixelHeight = 40;
    style.top = Argb(0xFF6A1E10);
    style.bottom = Argb(0xFF3A1008);
    style.outline = Argb(0xFFFFF6DC);
    style.outlineWidth = 1;
    style.shadowOffset = 0;
    // The 480 by 70 banner holding the name sits inside the inner border at (272, 27).
    c.Draw(s.Banner(480, 70, name, style, true), 272, 27);
}

// A dotted road through the points (Catmull-Rom), a dot every few pixels.
void DottedRoad(Canvas& c, const std::vector<std::pair<float, float>>& points) {
    const int count = static_cast<int>(points.size());
    // A road needs at least two points; with fewer, nothing is drawn.
    for (int i = 0; i + 1 < count; ++i) {
        // The neighbours before the first point and after the last are clamped to those end
        // points, so the curve still passes through every point.
        const auto& p0 = points[static_cast<size_t>(std::max(0, i - 1))];
        const auto& p1 = points[static_cast<size_t>(i)];
        const auto& p2 = points[static_cast<size_t>(i + 1)];
        const auto& p3 = points[static_cast<size_t>(std::min(count - 1, i + 2))];
        const float length = std::hypot(p2.first - p1.first, p2.second - p1.second);
        // One dot for about every 14 pixels of chord length, and at least 2: a 100-pixel span
        // gives 7 dots.
        const int dots = std::max(2, static_cast<int>(length / 14));
        for (int k = 0; k < dots; ++k) {
            // t runs from 0 to (dots - 1) / dots and never reaches 1, so each span's end point is
            // left to the start of the next span, and the road's last point gets no dot of its
            // own.
            const float t = static_cast<float>(k) / static_cast<float>(dots), t2 = t * t, t3 = t2 * t;
            auto at = [&](float a0, float a1, float a2, float a3) {
                // The Catmull-Rom blend yields a1 at t = 0 and a2 at t = 1.
                return 0.5f * (2 * a1 + (-a0 + a2) * t + (2 * a0 - 5 * a1 + 4 * a2 - a3) * t2 +
                               (-a0 + 3 * a1 - 3 * a2 + a3) * t3);
            };
            const float x = at(p0.first, p1.first, p2.first, p3.first);
            const float y = at(p0.second, p1.second, p2.second, p3.second);
            // Each dot is painted in a 10 by 10 box around its centre, which is enough for the
            // radius of 3.2.
            c.Paint(Circle(x, y, 3.2f), Solid(Argb(0xD07A2A10)), static_cast<int>(x) - 5, static_cast<int>(y) - 5, 10,
                    10);
        }
    }
}

// Little inked trees scattered where the mask function allows them.
template <typename Allowed>
void Trees(Canvas& c, uint32_t seed, int count, Allowed allowed) {
    // The fixed seed makes the same trees fall on every run.
    Lcg random(seed);
    for (int i = 0; i < count; ++i) {
        // Candidates fall within 40 to 984 across and 130 to 670 down; a refused candidate still
        // uses up its random numbers, so count is the number of tries, not of trees.
        const float x = 40 + random.Unit() * 944, y = 130 + random.Unit() * 540;
        if (!allowed(x, y)) continue;
        // Each tree is painted in a 24 by 34 box that starts 12 left of and 22 above its foot
        // point.
        const int bx = static_cast<int>(x) - 12, by = static_cast<int>(y) - 22;
        c.Paint(RoundRect(x - 1.2f, y - 4, 2.4f, 10, 1), Solid(kInk), bx, by, 24, 34);
        c.Paint(Circle(x, y - 10, 8), Solid(Argb(0xFF6A8A3A)), bx, by, 24, 34);
        Outline(c, Circle(x, y - 10, 8), 1.4f, bx, by, 24, 34);
    }
}

// ---- Landmarks ----

// The small board's measures: a half-tile step across and down, the lift of a layer, the depth
// of a tile's green back and the margin round the board.
constexpr int kCellWidth = 5;
constexpr int kCellHeight = 6;
constexpr int kLayerLift = 2;
constexpr int kTileDepth = 2;
constexpr int kMargin = 2;
// The marker's side in pixels; a level's map position is the marker's top-left corner.
constexpr int kMarkerSize = 48;

// A landmark on its map: the small board, where it stands, and the ground round it and the
// marker in front of it (an ellipse).
struct Landmark {
    Canvas picture;
    int x = 0, y = 0;
    float markerX = 0, markerY = 0;  // the marker's centre
    // The ground ellipse's centre and radii, used by both Near and GroundShape.
    float groundX = 0, groundY = 0, groundRx = 0, groundRy = 0;

    // Whether (x, y) lies on the ground or within margin of it.
    bool Near(float px, float py, float margin) const {
        // Scales each offset by its radius grown by margin, so a point lies inside when the
        // normalised distance is below 1; with a margin of 16 and radii of 76 and 40, the accepted
        // radii become 92 and 56.
        return std::hypot((px - groundX) / (groundRx + margin), (py - groundY) / (groundRy + margin)) < 1;
    }
};

Landmark MakeLandmark(const std::vector<LayoutTile>& tiles, int markerX, int markerY) {
    Landmark m;
    m.picture = BoardLandmark(tiles);
    PlaceLandmark(m.picture.Width(), m.picture.Height(), markerX, markerY, &m.x, &m.y);
    // Adding half of 48 to the marker's top-left corner gives its centre.
    m.markerX = static_cast<float>(markerX + kMarkerSize / 2);
    m.markerY = static_cast<float>(markerY + kMarkerSize / 2);
    // The ground reaches 14 pixels above the picture's top and 6 below the marker's bottom, so it
    // covers the board and the marker together.
    const float top = static_cast<float>(m.y - 14), bottom = static_cast<float>(markerY + kMarkerSize + 6);
    m.groundX = static_cast<float>(m.x) + static_cast<float>(m.picture.Width()) / 2;
    m.groundY = (top + bottom) / 2;
    // The ground extends 26 pixels past the board on each side: a 100-pixel picture gives a radius
    // of 76.
    m.groundRx = static_cast<float>(m.picture.Width()) / 2 + 26;
    m.groundRy = (bottom - top) / 2;
    return m;
}

// The ground's outline: an ellipse with a ragged edge.
Distance GroundShape(const Landmark& m, uint32_t seed) {
    const float cx = m.groundX, cy = m.groundY, rx = m.groundRx, ry = m.groundRy;
    return [=](float x, float y) {
        // Noise in the range 0 to 1 is shifted to plus or minus 0.07 around the ellipse's
        // normalised edge, which makes the rim ragged.
        const float n = TileNoise(x / 36.0f, y / 36.0f, 64, 2, seed);
        // Multiplying by the smaller radius turns the normalised value into roughly pixels near
        // the edge, so Outline's widths and offsets such as PaintIsle's -10 work in pixels.
        return (std::hypot((x - cx) / rx, (y - cy) / ry) - 1 + 0.14f * (n - 0.5f)) * std::min(rx, ry);
    };
}

// The ellipse's bounding box, widened by margin on every side plus 2 pixels to cover the
// truncation to integers.
void GroundBox(const Landmark& m, float margin, int* bx, int* by, int* bw, int* bh) {
    *bx = static_cast<int>(m.groundX - m.groundRx - margin);
    *by = static_cast<int>(m.groundY - m.groundRy - margin);
    *bw = static_cast<int>(2 * (m.groundRx + margin)) + 2;
    *bh = static_cast<int>(2 * (m.groundRy + margin)) + 2;
}

// A scenery of a stage's map: its name, its paper, what lies round the places, and the ground
// each landmark stands on.
struct Scenery {
    const char* title;
    uint32_t paperSeed;
    // Paints what surrounds the places, and is given the landmarks so it can keep clear of them.
    void (*backdrop)(Canvas& c, const std::vector<Landmark>& landmarks);
    // Paints one landmark's ground, using its own seed.
    void (*ground)(Canvas& c, const Landmark& m, uint32_t seed);
};

bool NearAny(const std::vector<Landmark>& landmarks, float x, float y, float margin) {
    for (const Landmark& m : landmarks)
        if (m.Near(x, y, margin)) return true;
    return false;
}

// ---- The lake ----

Distance LakeShape() {
    // A fixed lake centred at (540, 410) with radii of 350 and 215 and a fixed noise seed, so
    // every call returns the same shape; PaintIsle relies on this to clip its shallows to the
    // lake.
    return [](float x, float y) {
        const float n = TileNoise(x / 90.0f, y / 90.0f, 64, 2, 303);
        return (std::hypot((x - 540) / 350, (y - 410) / 215) - 1 + 0.22f * (n - 0.5f)) * 200;
    };
}

void PaintLake(Canvas& c, const std::vector<Landmark>& landmarks) {
    const Distance lake = LakeShape();
    c.Paint(
            lake,
            [](float x, float y) {
                const float wave = std::sin(y * 0.6f + std::sin(x * 0.05f) * 2.0f);
                // The waves run along rows with their phase bent along x, and the wave's height
                // blends the two blues.
                return Mix(Argb(0xB05A8AB0), Argb(0xC03A6A9A), Clamp01(wave * 0.5f + 0.5f));
            },
            150, 160, 780, 500);
    Outline(c, lake, 2.5f, 150, 160, 780, 500);
    Trees(c, 41, 110, [&](float x, float y) {
        // Trees go only on land at least 14 pixels from the shore, outside the corners below y 640
        // that lie left of 280 or right of 744, and at least 16 pixels off every landmark's
        // ground.
        return lake(x, y) > 14 && !(y > 640 && (x < 280 || x > 744)) && !(y < 120) && !NearAny(landmarks, x, y, 16);
    });
}

// An isle of sand, with light shallows round it where it stands in the lake.
void PaintIsle(Canvas& c, const Landmark& m, uint32_t seed) {
    const Distance isle = GroundShape(m, seed), lake = LakeShape();
    int bx, by, bw, bh;
    GroundBox(m, 16, &bx, &by, &bw, &bh);
    // The max of two distances is their intersection: the band within 10 pixels of the isle that
    // also lies in the lake gets the pale shallows.
    c.Paint([&](float x, float y) { return std::max(isle(x, y) - 10, lake(x, y)); }, Solid(Argb(0x70B8D8E0)), bx, by,
            bw, bh);
    // The sand is painted after the shallows and covers their inner part.
    c.Paint(
            isle,
            [&](float x, float y) {
                const float n = TileNoise(x / 14.0f, y / 14.0f, 64, 2, seed + 1);
                return Mix(Argb(0xFFD2B77E), Argb(0xFFE8D4A4), n);
            },
            bx, by, bw, bh);
    Outline(c, isle, 2.0f, bx, by, bw, bh);
}

// ---- The mountains ----

void PaintMountains(Canvas& c, const std::vector<Landmark>& landmarks) {
    // A range of inked peaks across the north, hatched on their shaded sides; a peak gives way
    // to a place that stands where it would rise.
    const float peaks[][3] = {{120, 250, 80}, {250, 210, 95}, {380, 260, 70}, {470, 200, 90},
                              {620, 240, 75}, {720, 300, 60}, {940, 260, 70}, {560, 170, 60}};
    for (const auto& p : peaks) {
        const float x = p[0], top = p[1], half = p[2];
        // Skips a peak when a landmark's ground lies near the middle of the peak, testing with a
        // margin of half the peak's half-width.
        if (NearAny(landmarks, x, top + half * 0.55f, half * 0.5f)) continue;
        // A triangle with its apex at (x, top) and its base 1.1 half-widths below.
        const std::vector<float> shape{x - half, top + half * 1.1f, x, top, x + half, top + half * 1.1f};
        const int bx = static_cast<int>(x - half) - 2, by = static_cast<int>(top) - 2;
        const int bw = static_cast<int>(2 * half) + 4, bh = static_cast<int>(half * 1.1f) + 4;
        c.Paint(
                Polygon(shape),
                [&](float px, float py) {
                    // The shaded side lies right of a line that leans slightly right as it runs
                    // down from the apex.
                    const bool shade = px > x + (py - top) * 0.05f;
                    // Diagonal lines repeat every 7 pixels: the value is full within 0.5 of each
                    // period's middle and gone beyond 1.5, which gives soft hatching.
                    const float hatch = shade ? Clamp01(1.5f - std::fabs(std::fmod(px + py, 7.0f) - 3.5f)) : 0;
                    // Snow covers the part of the peak within 0.35 half-widths below the apex.
                    const bool snow = py < top + half * 0.35f;
                    Rgba colour = snow ? Argb(0xFFF8F4EA) : Argb(0xFFC8B088);
                    return Mix(colour, kInk, hatch * 0.6f);
                },
                bx, by, bw, bh);
        Outline(c, Polygon(shape), 1.8f, bx, by, bw, bh);
    }
    // A river down from the mountains to the south.
    std::vector<std::pair<float, float>> river{{792, 262}, {800, 330}, {770, 420}, {820, 520}, {760, 620}, {800, 768}};
    // Each river span is a capsule: the distance to the segment, clamped to its ends, minus a
    // half-width of 9.
    for (size_t i = 0; i + 1 < river.size(); ++i) {
        const float ax = river[i].first, ay = river[i].second, bx = river[i + 1].first, by = river[i + 1].second;
        const Distance segment = [=](float x, float y) {
            const float ex = bx - ax, ey = by - ay;
            // t is the point's projection onto the segment, clamped to 0 to 1 so that points past
            // the ends measure to the end points.
            const float t = Clamp01(((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey));
            return std::hypot(x - ax - ex * t, y - ay - ey * t) - 9;
        };
        const int left = static_cast<int>(std::min(ax, bx)) - 14, top = static_cast<int>(std::min(ay, by)) - 14;
        const int w = static_cast<int>(std::fabs(bx - ax)) + 28, h = static_cast<int>(std::fabs(by - ay)) + 28;
        // The ink is painted first, 2 pixels wider, and the water over it, which leaves a 2-pixel
        // inked bank; the box pads by 14 to cover the reach of 11.
        c.Paint([&](float x, float y) { return segment(x, y) - 2; }, Solid(kInk), left, top, w, h);
        c.Paint(segment, Solid(Argb(0xFF6A9AC0)), left, top, w, h);
    }
    Trees(c, 43, 120, [&](float x, float y) {
        // Trees grow only south of y 360, at least 50 pixels off the river's rough x of 790, clear
        // of the bottom corners and away from the landmarks.
        return y > 360 && std::fabs(x - 790) > 50 && !(y > 640 && (x < 280 || x > 744)) &&
               !NearAny(landmarks, x, y, 16);
    });
}

// A level terrace of grey stone, hatched along its shaded lower edge.
void PaintTerrace(Canvas& c, const Landmark& m, uint32_t seed) {
    const Distance terrace = GroundShape(m, seed);
    int bx, by, bw, bh;
    // A margin of 4 is enough, since the terrace paints only inside its own shape.
    GroundBox(m, 4, &bx, &by, &bw, &bh);
    const float cx = m.groundX, cy = m.groundY, rx = m.groundRx, ry = m.groundRy;
    c.Paint(
            terrace,
            [&](float x, float y) {
                const float n = TileNoise(x / 16.0f, y / 16.0f, 64, 2, seed + 1);
                // The rim factor rises from 0 at a normalised radius of 0.78 to 1 at about 0.95;
                // it is multiplied by a factor that is zero above cy - 0.13 ry and full from cy +
                // 0.2 ry, so only the lower rim is hatched.
                const float rim = Clamp01((std::hypot((x - cx) / rx, (y - cy) / ry) - 0.78f) * 6) *
                                  Clamp01((y - cy) / ry * 3 + 0.4f);
                // fmod keeps the sign of its argument, and adding 700 keeps that argument positive
                // wherever x + y > -700.
                const float hatch = rim * Clamp01(1.5f - std::fabs(std::fmod(x + y + 700, 7.0f) - 3.5f));
                return Mix(Mix(Argb(0xFFB4AE9C), Argb(0xFFD4CEBC), n), kInk, hatch * 0.55f);
            },
            bx, by, bw, bh);
    Outline(c, terrace, 2.0f, bx, by, bw, bh);
}

// Indexed by a stage's position in the stage list: the first stage gets the lake, and the second
// gets the mountains.
const Scenery kSceneries[] = {
        {"The Moonlit Lake", 31, PaintLake, PaintIsle},
        {"The Silver Mountains", 32, PaintMountains, PaintTerrace},
};
constexpr int kSceneryCount = static_cast<int>(sizeof kSceneries / sizeof kSceneries[0]);

Canvas StageMap(Studio& s, const Scenery& scenery, const std::vector<Landmark>& landmarks) {
    Canvas c = Parchment(1024, 768, scenery.paperSeed);
    scenery.backdrop(c, landmarks);
    // The road comes in from the south-west and runs from marker to marker in level order.
    std::vector<std::pair<float, float>> road;
    // The road's first point lies 70 left of and 110 below the first marker, kept at x 60 or more
    // and y 690 or less, so the road comes in from the lower left.
    if (!landmarks.empty())
        road.emplace_back(std::max(60.0f, landmarks.front().markerX - 70),
                          std::min(690.0f, landmarks.front().markerY + 110));
    // The road then runs through each marker in the order of the stage's levels.
    for (const Landmark& m : landmarks) road.emplace_back(m.markerX, m.markerY);
    DottedRoad(c, road);
    // The grounds are painted after the road, so they cover it under each landmark; each is seeded
    // with 500 plus its index, so each gets a distinct edge.
    for (size_t i = 0; i < landmarks.size(); ++i) scenery.ground(c, landmarks[i], 500 + static_cast<uint32_t>(i));
    for (const Landmark& m : landmarks) {
        // The shadow, offset 3 across and 4 down at 40 percent, goes beneath the picture.
        c.DrawMask(m.picture.BlurredAlpha(3), m.x + 3, m.y + 4, Argb(0xFF000000), 0.4f);
        c.Draw(m.picture, m.x, m.y);
    }
    // The cartouche is painted last, on top of everything else.
    Cartouche(s, c, scenery.title);
    return c;
}

}  // namespace

Canvas BoardLandmark(const std::vector<LayoutTile>& tiles) {
    // No tiles give an empty canvas.
    if (tiles.empty()) return Canvas();
    int top = INT_MAX, left = INT_MAX, bottom = 0, right = 0, layers = 0;
    for (const LayoutTile& t : tiles) {
        top = std::min(top, t.row);
        left = std::min(left, t.column);
        // Each tile covers two rows and two columns, so its far edge is at row + 2 and column + 2.
        bottom = std::max(bottom, t.row + 2);
        right = std::max(right, t.column + 2);
        // layers holds the highest layer index, so a board whose tiles all lie on layer 0 gets no
        // lift.
        layers = std::max(layers, t.layer);
    }
    const int lift = layers * kLayerLift;
    // Tiles over columns 0 to 30 and rows 0 to 16, up to layer 4, give 32 * 5 + 8 + 2 + 4 = 174
    // wide and 18 * 6 + 8 + 2 + 4 = 122 high.
    Canvas c((right - left) * kCellWidth + lift + kTileDepth + 2 * kMargin,
             (bottom - top) * kCellHeight + lift + kTileDepth + 2 * kMargin);
    // Drawn as the board draws: layer by layer, each by decreasing column minus row, so that
    // tiles nearer the bottom left cover the backs of their neighbours.
    std::vector<LayoutTile> order = tiles;
    // stable_sort keeps the input order among tiles that share a layer and a value of column minus
    // row.
    std::stable_sort(order.begin(), order.end(), [](const LayoutTile& a, const LayoutTile& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        return a.column - a.row > b.column - b.row;
    });
    const float w = 2 * kCellWidth, h = 2 * kCellHeight;
    for (const LayoutTile& t : order) {
        // Each layer shifts the tile right by 2, and y below shifts it up by 2; x starts past the
        // margin and the tile depth, and y past the full lift, so the back and the top layer stay
        // inside the canvas.
        const float x =
                static_cast<float>(kMargin + kTileDepth + (t.column - left) * kCellWidth + t.layer * kLayerLift);
        const float y = static_cast<float>(kMargin + lift + (t.row - top) * kCellHeight - t.layer * kLayerLift);
        const int bx = static_cast<int>(x) - kTileDepth - 2, by = static_cast<int>(y) - 2;
        const int bw = static_cast<int>(w) + kTileDepth + 4, bh = static_cast<int>(h) + kTileDepth + 4;
        // The green back is offset left and down by the tile depth and shows under the face drawn
        // next.
        const Distance back = RoundRect(x - kTileDepth, y + kTileDepth, w, h, 1.5f);
        c.Paint(back, Solid(Argb(0xFF2E6A4C)), bx, by, bw, bh);
        Outline(c, back, 0.9f, bx, by, bw, bh);
        const Distance face = RoundRect(x, y, w, h, 1.5f);
        c.Paint(face, VerticalGradient(y, Argb(0xFFFFF8E6), y + h, Argb(0xFFE6D6B4)), bx, by, bw, bh);
        Outline(c, face, 0.9f, bx, by, bw, bh);
    }
    return c;
}

// Centres the picture on the marker across and puts the picture's bottom 8 pixels below the
// marker's top; a 100 by 60 picture over a marker at (300, 400) lands at (274, 348).
void PlaceLandmark(int width, int height, int markerX, int markerY, int* x, int* y) {
    *x = markerX + kMarkerSize / 2 - width / 2;
    *y = markerY + 8 - height;
}

bool MakeStageMaps(Studio& s, std::string* error) {
    const std::string list = s.Root() + "/stages/stages.txt";
    IniFile_t file;
    // A stage list that is missing or has no sections stops the build with an error.
    if (!file.Load(list, true) || file.GetSectionCount() == 0) {
        *error = "cannot read the adventure's stage list " + list;
        return false;
    }
    // The boards the builder makes; each level's layout must be one of them.
    const std::vector<LayoutShape> boards = GetLayoutShapes();
    const IniSection_t& stages = file.GetSection("Stages");
    int index = 0;
    // Each key of the Stages section names a stage file relative to the root; index counts the
    // keys in iteration order, and that count picks the scenery.
    for (auto it = stages.KeysBegin(); it != stages.KeysEnd(); ++it, ++index) {
        const std::string& where = it->second.value;
        Stage_t stage;
        stage.Load(s.Root() + "/" + where);
        // A stage without a MapImage has nowhere to save its map, so it stops the build.
        if (stage.mapImage.empty()) {
            *error = where + " names no MapImage";
            return false;
        }
        if (index >= kSceneryCount) {
            *error = where + ": no map scenery for the adventure's stage " + std::to_string(index + 1);
            return false;
        }
        std::vector<Landmark> landmarks;
        for (const auto& level : stage.games0) {
            // Matches on the exact layout file name.
            const auto board = std::find_if(boards.begin(), boards.end(),
                                            [&](const LayoutShape& b) { return b.file == level->layout; });
            if (board == boards.end()) {
                *error = where + ": level " + level->name + " plays " + level->layout +
                         ", a board mkcontent does not make";
                return false;
            }
            // The level's map position is the marker's top-left corner, and the landmark stands
            // above it.
            Landmark m = MakeLandmark(board->tiles, level->mapX, level->mapY);
            // Clear of the paper's dark edge and the cartouche, and of the buttons below.
            if (m.x < 24 || m.y < 120 || m.x + m.picture.Width() > 1000 || level->mapY + kMarkerSize > 690) {
                *error = where + ": the landmark of level " + level->name + " at MapPos " +
                         std::to_string(level->mapX) + "," + std::to_string(level->mapY) + " leaves the paper";
                return false;
            }
            landmarks.push_back(std::move(m));
        }
        // Saved under the stage's MapImage name; an error in a later stage leaves the maps of
        // earlier stages already saved.
        s.Save(stage.mapImage, StageMap(s, kSceneries[index], landmarks));
    }
    return true;
}

}  // namespace mkcontent
