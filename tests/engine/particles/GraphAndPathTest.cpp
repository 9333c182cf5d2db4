/*
 * Checks the particle curves and emitter paths through their reading, evaluation, editing and
 * saving calls. ParticleGraph_t and ParticleColorGraph_t are read from "x,value;..." text and
 * evaluated at a position. Each EmitterPath_t kind is made by type number through MakeEmitterPath,
 * loaded from its point text, moved to a fraction of its run and saved back. Spline_t is built
 * point by point and checked for length, smoothness, hit tests and point editing. Most checks are
 * tables of cases, with SCOPED_TRACE naming the failing one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/particles/EmitterPath.h"
#include "engine/particles/ParticleGraph.h"
#include "engine/particles/Spline.h"

namespace {

// Keys are "x,value" pairs joined by ";" and the value between two keys is linear. So 0.5 on
// "0,10;1,20" gives 10 + 0.5 x (20 - 10) = 15, and 0.75 on the three-key curve lies halfway down
// the second segment, from 10 to 0, giving 5.
TEST(ParticleGraphTest, ValuesBetweenAndBeyondTheKeys) {
    struct Case {
        const char* why;
        const char* text;
        float x;
        float value;
    };
    const Case cases[] = {
            {"halfway", "0,10;1,20", 0.5f, 15},
            {"at the end", "0,10;1,20", 1.0f, 20},
            {"beyond the end counts as 1", "0,10;1,20", 3.0f, 20},
            {"first key", "0,10;1,20", 0.0f, 10},
            {"three keys, second segment", "0,0;0.5,10;1,0", 0.75f, 5},
            {"keys ending early hold the last value", "0,4;0.5,8", 0.9f, 8},
            {"single key everywhere", "0.3,7", 0.0f, 7},
            {"single key everywhere, far", "0.3,7", 0.9f, 7},
            {"no key", "", 0.5f, 0},
            {"unreadable items are left out", "0,10;junk;1,20", 0.5f, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ParticleGraph_t graph;
        graph.Read(c.text);
        EXPECT_NEAR(graph.Evaluate(c.x), c.value, 1e-4);
    }
}

// With true, the key at 0 takes value 50 and the curve reads 50 at 0.7, so the old keys are
// replaced. With false, the key (1,150) is appended, giving a line from 50 to 150 that reads 100
// at 0.5.
TEST(ParticleGraphTest, AddKeyAppendsOrReplaces) {
    ParticleGraph_t graph;
    graph.Read("0,1;1,3");
    graph.AddKey(0, 50, true);
    EXPECT_EQ(graph.Evaluate(0.7f), 50);
    graph.AddKey(1, 150, false);
    EXPECT_NEAR(graph.Evaluate(0.5f), 100, 1e-4);
}

// Colours are ARGB words, written in hex or decimal. Red, green and blue are interpolated: halfway
// from FF to 00 lands on 128, and from 00 to FF on 127. Alpha instead keeps the value of the key
// at or before x, so it is 255 at 0.5 and 0 once x reaches the last key.
TEST(ParticleColorGraphTest, ChannelsInterpolateAlphaDoesNot) {
    struct Case {
        const char* why;
        const char* text;
        float x;
        Velm::Color colour;
    };
    const Case cases[] = {
            {"red to transparent blue, halfway", "0,0xFFFF0000;1,0x000000FF", 0.5f, Velm::Color(128, 0, 127, 255)},
            {"at the last key", "0,0xFFFF0000;1,0x000000FF", 1.0f, Velm::Color(0, 0, 255, 0)},
            {"decimal colours", "0,4278190335", 0.2f, Velm::Color(0, 0, 255, 255)},
            {"a colour beyond 32 bits counts as 0", "0,4294967297", 0.2f, Velm::Color(0, 0, 0, 0)},
            {"a zero alpha stays zero", "0,0x00112233", 0.5f, Velm::Color(0x11, 0x22, 0x33, 0)},
            {"no key is opaque black", "", 0.5f, Velm::Color(0, 0, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ParticleColorGraph_t graph;
        graph.Read(c.text);
        EXPECT_EQ(graph.Evaluate(c.x), c.colour);
    }
}

// The path text is "speed;closed;x,y,..." for kinds 0 and 3, and
// "speed,centreX,centreY,width,height" for kinds 1 and 2. The 200 x 150 rectangle has a perimeter
// of 700 and starts at (300,225). At 0.25 it is 175 px along the top, x = 475. At 0.4 it is 280
// px: past the 200-px top and 80 px down the right side, y = 305.
TEST(EmitterPathTest, PointsAlongEachKindOfPath) {
    struct Case {
        const char* why;
        int type;
        const char* points;
        float t;
        int x, y;
    };
    // Speed scales the distance: at speed 2, t = 0.5 covers the whole 100-px open line and wraps
    // to the start. The closed triangle is 341.42 px, so 0.9 is 307.28 px. That is 107.28 px along
    // the closing diagonal from (100,100), about 75.86 back on each axis, near (24,24).
    const Case cases[] = {
            {"open polyline halfway", 3, "1.0;0;0,0,100,0,", 0.5f, 50, 0},
            {"open polyline at speed 2 wraps to the start", 3, "2.0;0;0,0,100,0,", 0.5f, 0, 0},
            {"closed polyline on its closing segment", 3, "1.0;1;0,0,100,0,100,100,", 0.9f, 24, 24},
            {"rectangle starts at its top-left corner", 2, "1.0,400,300,200,150", 0.0f, 300, 225},
            {"rectangle a quarter round", 2, "1.0,400,300,200,150", 0.25f, 475, 225},
            {"rectangle on its right side", 2, "1.0,400,300,200,150", 0.4f, 500, 305},
            {"ellipse starts at its left point", 1, "1.0,400,300,200,100", 0.0f, 300, 300},
            {"spline through three points ends at the last", 0, "1.0;0;0,0,100,100,200,0,", 0.9999f, 199, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::unique_ptr<EmitterPath_t> path = MakeEmitterPath(c.type);
        ASSERT_NE(path, nullptr);
        path->Load(c.points);
        path->MoveTo(c.t, false);
        EXPECT_NEAR(path->x, c.x, 1);
        EXPECT_NEAR(path->y, c.y, 1);
        EXPECT_EQ(path->parameter, c.t);
        EXPECT_EQ(path->GetType(), c.type);
    }
    // Type numbers past 3 make no path.
    EXPECT_EQ(MakeEmitterPath(4), nullptr);
}

// The closed polyline counts its closing side, 100 + 100 + 141.42; the open one stops at 200.
TEST(EmitterPathTest, LengthsOfPolylinesAndSplines) {
    PolylinePath_t closed;
    closed.Load("1.0;1;0,0,100,0,100,100,");
    EXPECT_NEAR(closed.totalLength, 341.42f, 0.01f);
    PolylinePath_t open;
    open.Load("1.0;0;0,0,100,0,100,100,");
    EXPECT_NEAR(open.totalLength, 200.0f, 0.01f);

    Spline_t line;
    line.AddPoint(0, 0);
    line.AddPoint(100, 0);
    EXPECT_EQ(line.GetSegmentCount(), 1);
    EXPECT_NEAR(line.GetLength(), 100.0f, 0.01f);
    struct Case {
        float length;
        int x, y;
    };
    // Lengths outside 0 to the curve's length are clamped to its ends: -5 gives the start and 500
    // gives the end at x = 100.
    const Case cases[] = {{-5, 0, 0}, {0, 0, 0}, {50, 50, 0}, {100, 100, 0}, {500, 100, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const Velm::Point p = line.PointAtLength(c.length);
        EXPECT_NEAR(p.x, c.x, 1);
        EXPECT_EQ(p.y, c.y);
    }
    EXPECT_EQ(line.TangentAtLength(50), (std::pair<double, double>(1.0, 0.0)));
    // Off the curve the tangent is (0,0) rather than a direction.
    EXPECT_EQ(line.TangentAtLength(-1), (std::pair<double, double>(0.0, 0.0)));
    // A point 5 px off the line maps to the length of the nearest curve point; a point 50 px away
    // gives 0.
    EXPECT_NEAR(line.LengthAtPosition(30, 5), 30.0f, 0.5f);
    EXPECT_EQ(line.LengthAtPosition(30, 50), 0.0f);

    // A closed spline of only two points makes no segment, so its length is 0 and PointAtLength
    // gives x 0.
    Spline_t twoClosed;
    twoClosed.SetClosed(true);
    twoClosed.AddPoint(0, 0);
    twoClosed.AddPoint(100, 0);
    EXPECT_EQ(twoClosed.GetSegmentCount(), 0);
    EXPECT_EQ(twoClosed.GetLength(), 0.0f);
    EXPECT_EQ(twoClosed.PointAtLength(10).x, 0);
}

// Each segment is the cubic a + b t + c t² + d t³ for t in 0..1. At the join with the next
// segment, wrapping from segment 4 to segment 0, three things must match: the value a+b+c+d must
// equal the next a, the slope b+2c+3d the next b, and the second derivative 2c+6d the next 2c.
TEST(SplineTest, ClosedSplineIsSmoothAllTheWayRound) {
    Spline_t ring;
    ring.SetClosed(true);
    const int pts[5][2] = {{0, 0}, {100, -20}, {160, 60}, {80, 140}, {-30, 90}};
    for (const auto& p : pts) ring.AddPoint(p[0], p[1]);
    ASSERT_EQ(ring.GetSegmentCount(), 5);
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const int next = (k + 1) % 5;
        for (const auto* coefs : {&ring.xCoefs, &ring.yCoefs}) {
            const SplineCoef_t& a = (*coefs)[k];
            const SplineCoef_t& b = (*coefs)[next];
            EXPECT_NEAR(a.At(1), b.a, 1e-3);                  // continuous
            EXPECT_NEAR(a.b + 2 * a.c + 3 * a.d, b.b, 1e-3);  // same slope
            EXPECT_NEAR(2 * a.c + 6 * a.d, 2 * b.c, 1e-2);    // same curvature
        }
    }
}

// Adding the points in bulk after an existing point must build exactly the samples, segment
// lengths and polyline of single AddPoint calls, open or closed; equality is exact, not within a
// tolerance.
TEST(SplineTest, PointsAddedTogetherMakeTheCurveOfPointsAddedOneByOne) {
    const std::vector<Velm::Point> points = {{0, 0}, {100, -20}, {160, 60}, {80, 140}, {-30, 90}};
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed);
        Spline_t one, all;
        one.SetClosed(closed);
        all.SetClosed(closed);
        one.AddPoint(7, 7);
        all.AddPoint(7, 7);
        for (const Velm::Point& p : points) one.AddPoint(p.x, p.y);
        all.AddPoints(points);
        ASSERT_EQ(all.GetPointCount(), 6);
        EXPECT_EQ(all.xSamples, one.xSamples);
        EXPECT_EQ(all.ySamples, one.ySamples);
        EXPECT_EQ(all.GetLength(), one.GetLength());
        EXPECT_EQ(all.segmentLengths, one.segmentLengths);
        EXPECT_EQ(all.polyline, one.polyline);
    }
}

TEST(SplineTest, EditingPoints) {
    Spline_t s;
    s.AddPoint(0, 0);
    s.AddPoint(100, 0);
    s.AddPoint(200, 0);
    // Inserting after point 0 puts a new point on the curve between x = 0 and x = 100, near 50.
    s.InsertPointAfter(0);
    ASSERT_EQ(s.GetPointCount(), 4);
    EXPECT_NEAR(s.GetPoint(1).x, 50, 1);
    s.RemovePoint(1);
    EXPECT_EQ(s.GetPointCount(), 3);
    // After the removal the points sit at 0, 100 and 200; point 2 moves to 300.
    s.MovePoint(2, 300, 0);
    EXPECT_EQ(s.GetPoint(2).x, 300);
    s.MovePoint(9, 1, 1);  // out of range: nothing
    EXPECT_EQ(s.GetPoint(9).x, 0);
    // (105,3) is within reach of the point at 100, while (150,50) is near no point.
    EXPECT_EQ(s.HitTestPoint(105, 3), 1);
    EXPECT_EQ(s.HitTestPoint(150, 50), -1);
    // A miss 60 px off the line gives -1 as the first value; a point 2 px off gives a non-negative
    // one.
    EXPECT_EQ(s.HitTestCurve(150, 60).first, -1);
    EXPECT_GE(s.HitTestCurve(150, 2).first, 0);
    s.Clear();
    EXPECT_EQ(s.GetPointCount(), 0);
    EXPECT_EQ(s.GetLength(), 0.0f);
}

// Kinds 1 and 2 take the centre-and-size text and kinds 0 and 3 the point list. Saving, reloading
// and saving again must give the same text. Both copies must also land on exactly equal positions
// at each t, so nothing is lost through the text form.
TEST(EmitterPathTest, SaveAndLoadAgainGivesTheSamePath) {
    for (int type = 0; type < 4; ++type) {
        SCOPED_TRACE(type);
        std::unique_ptr<EmitterPath_t> path = MakeEmitterPath(type);
        path->Load(type == 1 || type == 2 ? "1.5,410,320,100,60" : "1.5;1;5,5,60,80,120,10,");
        std::string text;
        path->Save(text);
        std::unique_ptr<EmitterPath_t> again = MakeEmitterPath(type);
        again->Load(text);
        std::string text2;
        again->Save(text2);
        EXPECT_EQ(text, text2);
        for (float t : {0.1f, 0.45f, 0.8f}) {
            path->MoveTo(t, false);
            again->MoveTo(t, false);
            EXPECT_EQ(path->x, again->x);
            EXPECT_EQ(path->y, again->y);
        }
    }
}

// The 200 x 150 rectangle centred at (400,300) has its top edge at y = 225, so (400,228) hits
// handle 1. Dragging that handle to y = 250 keeps the centre, leaving a half height of 50 and so a
// height of 100. Handle 3 moves the whole rectangle: dragging it from (500,300) to (510,305)
// shifts the centre by (10,5).
TEST(EmitterPathTest, HandlesOfTheEditor) {
    RectPath_t rect;
    rect.Load("1.0,400,300,200,150");
    EXPECT_EQ(rect.HitTest(400, 228), 1);  // top middle
    rect.MoveHandle(1, 400, 250);
    EXPECT_EQ(rect.height, 100);
    EXPECT_EQ(rect.HitTest(500, 300), 3);  // right middle: moves the rectangle
    rect.MoveHandle(3, 510, 305);
    EXPECT_EQ(rect.centreX, 410);
    EXPECT_EQ(rect.centreY, 305);
    EXPECT_EQ(rect.HitTest(0, 0), -1);

    EllipsePath_t ellipse;
    ellipse.Load("1.0,400,300,200,100");
    // The ellipse's left point (300,300) is handle 0; dragging it to x = 350 keeps the centre at
    // 400, leaving a half width of 50.
    EXPECT_EQ(ellipse.HitTest(302, 300), 0);
    ellipse.MoveHandle(0, 350, 300);
    EXPECT_EQ(ellipse.width, 100);

    PolylinePath_t poly;
    poly.Load("1.0;0;0,0,100,0,200,0,");
    EXPECT_EQ(poly.HitTest(3, 2), -2);  // the position handle sits on the start
    EXPECT_EQ(poly.HitTest(99, 5), 1);
    // The position handle snaps onto the path: y drops to 0, and its distance along the line, 130,
    // becomes the start offset that MoveTo with true begins from.
    poly.MoveHandle(-2, 130, 10);
    EXPECT_EQ(poly.handleX, 130);
    EXPECT_EQ(poly.handleY, 0);
    EXPECT_NEAR(poly.startOffset, 130.0f, 0.01f);
    poly.MoveTo(0, true);
    EXPECT_EQ(poly.x, 130);
}

// A path of two identical points stays on them, and a flat rectangle given a NaN fraction stays at
// its centre. MoveTo on an unloaded path leaves x at -1 for a polyline and at 0 for a spline.
TEST(EmitterPathTest, DegeneratePathsStayWhereTheyAre) {
    PolylinePath_t same;
    same.Load("1.0;0;5,5,5,5,");
    same.MoveTo(0.5f, false);
    EXPECT_EQ(same.x, 5);
    EXPECT_EQ(same.y, 5);
    PolylinePath_t empty;
    empty.MoveTo(0.5f, false);
    EXPECT_EQ(empty.x, -1);
    RectPath_t flat;
    flat.Load("1.0,10,10,0,0");
    flat.MoveTo(std::nanf(""), false);
    EXPECT_EQ(flat.x, 10);
    SplinePath_t nothing;
    nothing.MoveTo(0.3f, false);
    EXPECT_EQ(nothing.x, 0);
}

}  // namespace
