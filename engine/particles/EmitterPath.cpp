/*
 * Implements four editable emitter paths. Each one turns a time parameter into a position x, y,
 * reads and writes a one-line text form, and offers handles that the editor hit-tests, drags and
 * draws. The polyline measures its own straight segments. The rectangle and the ellipse keep a
 * centre and size and call Rebuild after each change. The ellipse and the free spline pass
 * distance queries to their spline member. A centre drag relies on HitTest having recorded the
 * grabbed handle as the anchor.
 */
#include "engine/particles/EmitterPath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/util/ComString.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/Rect.h"
#include "graphics/Vector.h"

namespace {

const Velm::Color kPale(170, 255, 170);
const Velm::Color kDark(170, 0, 170);

float Dist(float ax, float ay, float bx, float by) { return std::sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay)); }

// d wrapped into 0..total (total above 0); a distance that is not a number counts as 0.
float Wrap(float d, float total) {
    if (!std::isfinite(d)) return 0;
    d = std::fmod(d, total);
    // fmod keeps the sign of d, hence this correction: with total 100, 250 becomes 50 and -30
    // becomes 70.
    if (d < 0) d += total;
    return d;
}

// A coordinate, width or height of the text, held within +-kMaxCoordinate.
int ReadCoordinate(const std::string& item) {
    return std::clamp(com_string::LeadingIntOrZero(item), -EmitterPath_t::kMaxCoordinate,
                      EmitterPath_t::kMaxCoordinate);
}

// "x,y,x,y," pairs; an odd item at the end is left out.
std::vector<Velm::Point> ReadPointList(const std::string& text) {
    // Example: "1,2,3" gives the single point (1,2).
    std::vector<std::string> items;
    com_string::Split(text.c_str(), ',', items);
    std::vector<Velm::Point> out;
    for (size_t i = 0; i + 1 < items.size(); i += 2)
        out.emplace_back(ReadCoordinate(items[i]), ReadCoordinate(items[i + 1]));
    return out;
}

void AppendPointList(std::string& text, const std::vector<Velm::Point>& pts) {
    char buffer[64];
    for (const Velm::Point& p : pts) {
        std::snprintf(buffer, sizeof buffer, "%d,%d,", p.x, p.y);
        text += buffer;
    }
}

// "speed;closed;points" of the polyline and the spline.
void ReadListForm(const std::string& text, float& speed, bool& closed, std::vector<Velm::Point>& pts) {
    std::vector<std::string> items;
    com_string::Split(text.c_str(), ';', items);
    // Missing items leave the caller's values unchanged. closed is set only by a leading 1, and
    // speed becomes 0 when its text does not parse.
    if (items.size() > 0) speed = std::strtof(items[0].c_str(), nullptr);
    if (items.size() > 1) closed = com_string::LeadingIntOrZero(items[1]) == 1;
    if (items.size() > 2) pts = ReadPointList(items[2]);
}

// "speed,centre x,centre y,width,height" of the rectangle and the ellipse.
void ReadBoxForm(const std::string& text, float& speed, int& cx, int& cy, int& w, int& h) {
    std::vector<std::string> items;
    com_string::Split(text.c_str(), ',', items);
    if (items.size() > 0) speed = std::strtof(items[0].c_str(), nullptr);
    int* fields[4] = {&cx, &cy, &w, &h};
    // Items beyond the fifth are ignored.
    for (size_t i = 1; i < items.size() && i <= 4; ++i) *fields[i - 1] = ReadCoordinate(items[i]);
}

void SaveBoxForm(std::string& text, float speed, int cx, int cy, int w, int h) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%f,%d,%d,%d,%d", speed, cx, cy, w, h);
    text = buffer;
}

void SaveListHead(std::string& text, float speed, bool closed) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f;%d;", speed, closed ? 1 : 0);
    text = buffer;
}

void DrawSquare(Velm::Graphics* g, int px, int py) { g->FillRect(px - 4, py - 4, 8, 8); }

}  // namespace

std::unique_ptr<EmitterPath_t> MakeEmitterPath(int type) {
    switch (type) {
        case 0: return std::make_unique<SplinePath_t>();
        case 1: return std::make_unique<EllipsePath_t>();
        case 2: return std::make_unique<RectPath_t>();
        case 3: return std::make_unique<PolylinePath_t>();
        default: return nullptr;
    }
}

// ---- PolylinePath_t ----

void PolylinePath_t::RecomputeLengths() {
    segmentLengths.clear();
    totalLength = 0;
    const size_t n = points.size();
    // One length per segment between consecutive points, plus the closing segment when the path is
    // closed and has at least three points: a closed (0,0), (10,0), (10,10) gives 10, 10 and
    // 14.14, for a total of 34.14.
    for (size_t i = 1; i < n; ++i)
        segmentLengths.push_back(Dist(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y));
    if (closed && n >= 3) segmentLengths.push_back(Dist(points[n - 1].x, points[n - 1].y, points[0].x, points[0].y));
    for (float l : segmentLengths) totalLength += l;
}

void PolylinePath_t::Load(const std::string& text) {
    std::vector<Velm::Point> loaded;
    ReadListForm(text, speed, closed, loaded);
    // Loaded points are appended to any points already held.
    points.insert(points.end(), loaded.begin(), loaded.end());
    RecomputeLengths();
}

void PolylinePath_t::Save(std::string& text) const {
    SaveListHead(text, speed, closed);
    AppendPointList(text, points);
}

void PolylinePath_t::MoveTo(float t, bool addStartOffset) {
    parameter = t;
    // With fewer than two points there is no segment, and x, y keep their previous values.
    if (segmentLengths.empty()) return;
    if (!(totalLength > 0)) {
        // Every point in one place: the path is that place.
        x = points[0].x;
        y = points[0].y;
        return;
    }
    // At speed 1, the whole path is covered once per unit of t.
    float d = speed * totalLength * t;
    if (addStartOffset) d += startOffset;
    d = Wrap(d, totalLength);
    size_t i = 0;
    // Whole segments are taken off d, and the last segment takes whatever remains. With the
    // triangle above, speed 1 and t 0.5, d = 17.07 passes the first segment and leaves 7.07 on the
    // second, so the point is (10, 7).
    while (i + 1 < segmentLengths.size() && d > segmentLengths[i]) {
        d -= segmentLengths[i];
        ++i;
    }
    const Velm::Point& a = points[i];
    // The modulo makes the closing segment end at the first point.
    const Velm::Point& b = points[(i + 1) % points.size()];
    const Velm::Vector2 dir = Velm::Vector2(static_cast<float>(b.x - a.x), static_cast<float>(b.y - a.y)).Normalized();
    x = static_cast<int>(a.x + d * dir.x);
    y = static_cast<int>(a.y + d * dir.y);
}

void PolylinePath_t::AddPoint(int px, int py) {
    points.emplace_back(px, py);
    RecomputeLengths();
}

void PolylinePath_t::Clear() {
    points.clear();
    RecomputeLengths();
}

void PolylinePath_t::RemovePoint(int index) {
    if (index < 0 || index >= GetPointCount()) return;
    points.erase(points.begin() + index);
    RecomputeLengths();
}

int PolylinePath_t::HitTest(int px, int py) {
    // Places x, y using startOffset as the parameter; a click near that marker returns -2, which
    // takes priority over the points.
    MoveTo(startOffset, false);
    if (!segmentLengths.empty() && Dist(px, py, x, y) < kHitRadius) return -2;
    int best = -1;
    float bestDist = kHitRadius;
    for (int i = 0; i < GetPointCount(); ++i) {
        const float d = Dist(px, py, points[i].x, points[i].y);
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

void PolylinePath_t::MoveHandle(int index, int px, int py) {
    if (index >= 0 && index < GetPointCount()) {
        points[index] = Velm::Point(px, py);
        RecomputeLengths();
        return;
    }
    if (index != -2 || points.size() < 2) return;
    // Finds the two points nearest the cursor and projects the cursor onto the line from the
    // nearer point to the second. The handle goes there, and startOffset becomes the lengths of
    // the segments before the nearer point plus its distance to the handle.
    int nearest = -1, second = -1;
    float nearDist = 0, secondDist = 0;
    for (int i = 0; i < GetPointCount(); ++i) {
        const float d = Dist(px, py, points[i].x, points[i].y);
        if (nearest < 0 || d < nearDist) {
            second = nearest;
            secondDist = nearDist;
            nearest = i;
            nearDist = d;
        } else if (second < 0 || d < secondDist) {
            second = i;
            secondDist = d;
        }
    }
    const Velm::Point& a = points[nearest];
    const Velm::Point& b = points[second];
    Spline_t projector;
    const float t = projector.ProjectParameter(a.x, a.y, b.x, b.y, px, py);
    handleX = static_cast<int>(a.x + t * (b.x - a.x));
    handleY = static_cast<int>(a.y + t * (b.y - a.y));
    float before = 0;
    for (int i = 0; i < nearest && i < static_cast<int>(segmentLengths.size()); ++i) before += segmentLengths[i];
    startOffset = before + Dist(a.x, a.y, handleX, handleY);
}

void PolylinePath_t::Draw(Velm::Graphics* g, bool highlighted, int selected) {
    g->SetColor(highlighted ? kPale : kDark);
    const int n = GetPointCount();
    for (int i = 1; i < n; ++i) g->DrawLineAA(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    if (closed && n >= 3) g->DrawLineAA(points[n - 1].x, points[n - 1].y, points[0].x, points[0].y);
    for (int i = 0; i < n; ++i) {
        // The selected square is drawn dark only while the path is highlighted.
        g->SetColor(highlighted && i == selected ? kDark : kPale);
        DrawSquare(g, points[i].x, points[i].y);
    }
}

// ---- BoxPath_t ----

void BoxPath_t::Load(const std::string& text) {
    ReadBoxForm(text, speed, centreX, centreY, width, height);
    Rebuild();
}

void BoxPath_t::Save(std::string& text) const { SaveBoxForm(text, speed, centreX, centreY, width, height); }

void BoxPath_t::DragHandle(Drag drag, int px, int py) {
    switch (drag) {
        // The size follows twice the cursor's distance from the centre, so the centre stays put: a
        // cursor 30 pixels right of the centre gives width 60.
        case Drag::kWidth: width = 2 * std::abs(centreX - px); break;
        case Drag::kHeight: height = 2 * std::abs(centreY - py); break;
        case Drag::kCentre:
            // Moves by the cursor's travel since the anchor, then moves the anchor too, so
            // successive calls add up: anchor 100 and cursor 110 shift the centre by 10.
            centreX += px - anchorX;
            centreY += py - anchorY;
            anchorX = px;
            anchorY = py;
            break;
    }
    Rebuild();
}

// ---- RectPath_t ----

void RectPath_t::Rebuild() {
    const int left = centreX - width / 2, right = centreX + width / 2;
    const int top = centreY - height / 2, bottom = centreY + height / 2;
    // The handles run clockwise from the top-left corner: even indices are corners, odd indices
    // are side midpoints.
    handles[0] = Velm::Point(left, top);
    handles[1] = Velm::Point(centreX, top);
    handles[2] = Velm::Point(right, top);
    handles[3] = Velm::Point(right, centreY);
    handles[4] = Velm::Point(right, bottom);
    handles[5] = Velm::Point(centreX, bottom);
    handles[6] = Velm::Point(left, bottom);
    handles[7] = Velm::Point(left, centreY);
    sideLengths[0] = sideLengths[2] = static_cast<float>(width);
    sideLengths[1] = sideLengths[3] = static_cast<float>(height);
    perimeter = 2.0f * static_cast<float>(width + height);
}

void RectPath_t::MoveTo(float t, bool) {
    parameter = t;
    if (!(perimeter > 0)) {
        x = handles[0].x;
        y = handles[0].y;
        return;
    }
    float d = Wrap(perimeter * speed * t, perimeter);
    static const int kCorner[4] = {0, 2, 4, 6};  // side starts: top-left, top-right, bottom-right, bottom-left
    static const int kDirX[4] = {1, 0, -1, 0};
    static const int kDirY[4] = {0, 1, 0, -1};
    int side = 0;
    // Sides are walked clockwise: top rightwards, right side down, bottom leftwards, left side up.
    // Example: width 100, height 50, perimeter 300, speed 1, t 0.5 give d 150, which passes the
    // top and lands 50 down the right side at the bottom-right corner.
    while (side < 3 && d > sideLengths[side]) {
        d -= sideLengths[side];
        ++side;
    }
    x = static_cast<int>(handles[kCorner[side]].x + d * kDirX[side]);
    y = static_cast<int>(handles[kCorner[side]].y + d * kDirY[side]);
}

int RectPath_t::HitTest(int px, int py) {
    int best = -1;
    float bestDist = kHitRadius;
    // Only the side midpoints can be grabbed; the grabbed one becomes the anchor for a centre
    // drag.
    for (int h = 1; h < 8; h += 2) {
        const float d = Dist(px, py, handles[h].x, handles[h].y);
        if (d < bestDist) {
            bestDist = d;
            best = h;
        }
    }
    if (best >= 0) {
        anchorX = handles[best].x;
        anchorY = handles[best].y;
    }
    return best;
}

void RectPath_t::MoveHandle(int index, int px, int py) {
    // The top midpoint sets the height, the left midpoint sets the width, and the right and bottom
    // midpoints move the centre.
    switch (index) {
        case 1: DragHandle(Drag::kHeight, px, py); break;
        case 7: DragHandle(Drag::kWidth, px, py); break;
        case 3:
        case 5: DragHandle(Drag::kCentre, px, py); break;
        default: break;
    }
}

void RectPath_t::Draw(Velm::Graphics* g, bool highlighted, int selected) {
    g->SetColor(highlighted ? kPale : kDark);
    g->DrawRect(Velm::Rect(handles[0].x, handles[0].y, handles[4].x - handles[0].x, handles[4].y - handles[0].y));
    for (int h = 1; h < 8; h += 2) {
        g->SetColor(highlighted && h == selected ? kDark : kPale);
        DrawSquare(g, handles[h].x, handles[h].y);
    }
}

// ---- EllipsePath_t ----

EllipsePath_t::EllipsePath_t() {
    // closed is set before the first Rebuild so that the four points form a loop.
    spline.closed = true;
    Rebuild();
}

void EllipsePath_t::Rebuild() {
    spline.Clear();
    // The order left, top, right, bottom matches the handle indices 0 to 3 used by MoveHandle.
    spline.AddPoint(centreX - width / 2, centreY);
    spline.AddPoint(centreX, centreY - height / 2);
    spline.AddPoint(centreX + width / 2, centreY);
    spline.AddPoint(centreX, centreY + height / 2);
}

void EllipsePath_t::MoveTo(float t, bool) {
    parameter = t;
    const float length = spline.GetLength();
    // The distance along the spline is its length times speed and t, wrapped; a spline of no
    // length is queried at 0.
    const Velm::Point p = spline.PointAtLength(length > 0 ? Wrap(length * speed * t, length) : 0.0f);
    x = p.x;
    y = p.y;
}

int EllipsePath_t::HitTest(int px, int py) {
    const int hit = spline.HitTestPoint(px, py);
    if (hit >= 0) {
        anchorX = spline.GetPoint(hit).x;
        anchorY = spline.GetPoint(hit).y;
    }
    return hit;
}

void EllipsePath_t::MoveHandle(int index, int px, int py) {
    // The left point sets the width, the top point sets the height, and the right and bottom
    // points move the centre.
    switch (index) {
        case 0: DragHandle(Drag::kWidth, px, py); break;
        case 1: DragHandle(Drag::kHeight, px, py); break;
        case 2:
        case 3: DragHandle(Drag::kCentre, px, py); break;
        default: break;
    }
}

// ---- SplinePath_t ----

void SplinePath_t::Load(const std::string& text) {
    std::vector<Velm::Point> loaded;
    ReadListForm(text, speed, closed, loaded);
    spline.AddPoints(loaded);
    // Points are added after any the spline already holds; loadedPoints records how many came from
    // the text.
    loadedPoints = static_cast<int>(loaded.size());
}

void SplinePath_t::Save(std::string& text) const {
    SaveListHead(text, speed, closed);
    AppendPointList(text, spline.points);
}

void SplinePath_t::MoveTo(float t, bool) {
    parameter = t;
    const float length = spline.GetLength();
    const Velm::Point p = spline.PointAtLength(length > 0 ? Wrap(length * speed * t, length) : 0.0f);
    x = p.x;
    y = p.y;
}
