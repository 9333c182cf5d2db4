/*
 * Exercises WidgetManager's mouse, keyboard, focus, modal, overlay and cursor handling through
 * RecordingWidget instances that append each event they receive to a shared Log, which each test
 * compares with the sequence it expects. Most tests build a Fixture holding the manager (and the
 * app whose cursor is checked), add widgets, and clear the log so that setup events do not count.
 * They then drive the manager with raw input calls and inspect the log along with manager fields
 * such as mLastDownWidget, mFocusWidget and mBaseModalWidget. Logged coordinates are local to the
 * receiving widget, and the buttons 1, -1 and 3 appear as b0, b1 and b2.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/widgets/WidgetTestSupport.h"

namespace VelmTest {
namespace {

using Velm::Widget;

// Two overlapping top-level widgets: A (10,10,100,100) behind B (60,60,100,100).
struct Scene {
    Fixture f;
    Log log;
    // Both widgets log into the same Log, so their relative event order is visible; once resized,
    // A spans 10 to 109 on each axis and B spans 60 to 159.
    RecordingWidget a{"A", &log}, b{"B", &log};
    Scene() {
        a.Resize(10, 10, 100, 100);
        b.Resize(60, 60, 100, 100);
        // A is added first, so B lies in front of it wherever they overlap.
        f.manager.AddWidget(&a);
        f.manager.AddWidget(&b);
        // Clears whatever adding the widgets logged, so each test sees only the events it causes.
        log.clear();
    }
    // Hit-tests in screen coordinates, passing null for the local-coordinate outputs these tests
    // do not need.
    Widget* At(int x, int y) { return f.manager.GetWidgetAt(x, y, nullptr, nullptr); }
};

TEST(WidgetManager, HitTestFindsTopmostFirst) {
    Scene s;
    struct Case {
        const char* why;
        int x, y;
        const char* expected;
    };
    // The (110, 20) case shows that the right edge is exclusive: A starts at 10 and is 100 wide,
    // so its last column is 109.
    const Case kCases[] = {
            {"only A", 20, 20, "A"},   {"overlap goes to the front one", 80, 80, "B"}, {"only B", 150, 150, "B"},
            {"nothing", 500, 500, ""}, {"right edge is outside", 110, 20, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        Widget* w = s.At(c.x, c.y);
        // An empty expected name stands for no widget found; the cast holds because every widget
        // added to the scene is a RecordingWidget.
        EXPECT_EQ(w == nullptr ? "" : static_cast<RecordingWidget*>(w)->mName, c.expected);
    }
}

// Refuses points where both coordinates are below 30, giving a widget with a hole in its top-left
// corner.
class Holey : public RecordingWidget {
public:
    using RecordingWidget::RecordingWidget;
    bool IsPointVisible(int x, int y) override { return !(x < 30 && y < 30); }
};

TEST(WidgetManager, HitTestVariants) {
    // Each case tweaks a fresh Scene and then runs one hit test at the given point; most cases
    // probe (80, 80), which lies inside both A and B, to see whether B still takes it.
    struct Case {
        const char* why;
        std::function<void(Scene&)> setup;
        int x, y;
        const char* expected;
    };
    // clang-format off
    const Case kCases[] = {
            {"invisible widgets are skipped", [](Scene& s) { s.b.SetVisible(false); }, 80, 80, "A"},
            {"mouse-invisible widgets let the point through", [](Scene& s) { s.b.mMouseVisible = false; }, 80, 80,
             "A"},
            {"a disabled widget hides what lies behind it", [](Scene& s) { s.b.SetDisabled(true); }, 80, 80, ""},
            {"insets shrink the accepted area", [](Scene& s) { s.b.mMouseInsets.mLeft = 30; }, 80, 80, "A"},
            {"a modifier without AllowMouse skips the subtree",
             [](Scene& s) { s.b.mWidgetFlagsMod.removeFlags = Velm::WIDGETFLAGS_ALLOW_MOUSE; }, 80, 80, "A"},
            {"children win over their parent",
             [](Scene& s) {
                 // Static so that the child outlives the lambda; it spans 70 to 89 in screen
                 // coordinates (B's 60 plus its own 10), so (75, 75) lands on it.
                 static Log childLog;
                 static RecordingWidget child("C", &childLog);
                 child.Resize(10, 10, 20, 20);
                 s.b.AddWidget(&child);
             },
             75, 75, "C"},
    };
    // clang-format on
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        // A fresh Scene per case keeps one case's tweaks from leaking into the next.
        Scene s;
        c.setup(s);
        Widget* w = s.At(c.x, c.y);
        EXPECT_EQ(w == nullptr ? "" : static_cast<RecordingWidget*>(w)->mName, c.expected);
        // Detaches the static child, which outlives this Scene, from the B that is about to be
        // destroyed.
        s.b.RemoveAllWidgets();
    }
}

TEST(WidgetManager, RefusedPointFallsThroughToWidgetBehind) {
    Fixture f;
    Log log;
    RecordingWidget back("back", &log);
    Holey front("front", &log);
    back.Resize(0, 0, 100, 100);
    front.Resize(0, 0, 100, 100);
    f.manager.AddWidget(&back);
    f.manager.AddWidget(&front);
    int lx = 0, ly = 0;
    // (10, 10) lies in front's hole, so the hit falls through to back even though front is on top
    // and covers the point.
    EXPECT_EQ(f.manager.GetWidgetAt(10, 10, &lx, &ly), &back);
    EXPECT_EQ(f.manager.GetWidgetAt(50, 50, &lx, &ly), &front);
    // Front sits at the origin, so the local x of (50, 50) is also 50.
    EXPECT_EQ(lx, 50);
}

TEST(WidgetManager, HoverEntersLeavesAndMoves) {
    Scene s;
    // A is at (10, 10), so (20, 20) logs as local 10,10 after the enter.
    s.f.manager.MouseMove(20, 20);
    s.f.manager.MouseMove(25, 20);
    s.f.manager.MouseMove(25, 20);  // same place: no move
    // Crossing into the overlap sends A its leave before B gets its enter, and B's local point is
    // 80 - 60 = 20.
    s.f.manager.MouseMove(80, 80);
    // MouseExit sends B its leave and clears its hover state.
    s.f.manager.MouseExit(80, 80);
    EXPECT_EQ(s.log, Log({"A enter", "A move 10,10", "A move 15,10", "A leave", "B enter", "B move 20,20", "B leave"}));
    EXPECT_FALSE(s.b.mIsOver);
}

TEST(WidgetManager, CaptureWhileButtonHeld) {
    Scene s;
    s.f.manager.MouseMove(20, 20);
    // Button 1 is logged as b0 with click count 1, at local 10,10.
    s.f.manager.MouseDown(20, 20, 1);
    EXPECT_TRUE(s.a.mIsDown);
    // While the button is held, A gets drags rather than moves, even at (300, 300) far outside it;
    // the drag logs as 290,290, next to the leave.
    s.f.manager.MouseMove(300, 300);  // drags leave A
    EXPECT_FALSE(s.a.mIsOver);
    s.f.manager.MouseMove(150, 150);  // over B: B is not entered while A is held
    EXPECT_FALSE(s.b.mIsOver);
    s.f.manager.MouseMove(30, 30);  // back over A
    EXPECT_TRUE(s.a.mIsOver);
    s.f.manager.MouseMove(150, 150);
    // The release reaches A at local 140,140 although the pointer is over B; only after capture
    // ends does B get its enter, followed by a move at 150 - 60 = 90.
    s.f.manager.MouseUp(150, 150, 1);  // A gets the release outside; B is entered after it
    EXPECT_EQ(s.log, Log({"A enter", "A move 10,10", "A down 10,10 b0 c1", "A drag 290,290", "A leave",
                          "A drag 140,140", "A drag 20,20", "A enter", "A drag 140,140", "A leave",
                          "A up 140,140 b0 c1", "B enter", "B move 90,90"}));
    EXPECT_FALSE(s.a.mIsDown);
    EXPECT_EQ(s.f.manager.mLastDownWidget, nullptr);
}

TEST(WidgetManager, SecondButtonGoesToCapturedWidget) {
    Scene s;
    s.f.manager.MouseDown(20, 20, 1);
    // Button -1 logs as b1; while A holds the capture from the left press, this press over B goes
    // to A at local 140,140.
    s.f.manager.MouseDown(150, 150, -1);  // right press elsewhere still goes to A
    s.f.manager.MouseUp(150, 150, 1);
    // The capture lasts until the right button pressed through it is also up.
    EXPECT_EQ(s.f.manager.mLastDownWidget, &s.a);  // still captured for the right button
    s.f.manager.MouseUp(150, 150, -1);
    EXPECT_EQ(s.f.manager.mLastDownWidget, nullptr);
    // Keeps only the press and release lines, dropping any hover and drag lines.
    Log downsAndUps;
    for (const std::string& line : s.log)
        if (line.find(" down ") != std::string::npos || line.find(" up ") != std::string::npos)
            downsAndUps.push_back(line);
    EXPECT_EQ(downsAndUps,
              Log({"A down 10,10 b0 c1", "A down 140,140 b1 c1", "A up 140,140 b0 c1", "A up 140,140 b1 c1"}));
}

TEST(WidgetManager, ReleaseAfterPressOnEmptySpaceReachesNoWidget) {
    Scene s;
    // This press hits no widget, so nothing is captured by it.
    s.f.manager.MouseDown(500, 500, -1);  // right press on empty space
    s.f.manager.MouseDown(20, 20, 1);     // left press on A: A captured
    // The right release is not delivered to A, because that button went down before A captured; A
    // stays captured by the left button.
    s.f.manager.MouseUp(20, 20, -1);      // the right release was never pressed on A
    EXPECT_EQ(std::count(s.log.begin(), s.log.end(), "A up 10,10 b1 c1"), 0);
    EXPECT_EQ(s.f.manager.mLastDownWidget, &s.a);
    s.f.manager.MouseUp(20, 20, 1);
    EXPECT_EQ(std::count(s.log.begin(), s.log.end(), "A up 10,10 b0 c1"), 1);
    EXPECT_EQ(s.f.manager.mLastDownWidget, nullptr);
}

TEST(WidgetManager, NestedWidgetGetsAllEventsInItsOwnCoordinates) {
    Fixture f;
    Log log;
    RecordingWidget parent("P", &log), child("C", &log);
    parent.Resize(100, 100, 200, 200);
    child.Resize(50, 50, 20, 20);
    parent.AddWidget(&child);
    f.manager.AddWidget(&parent);
    log.clear();
    // The parent at (100, 100) plus the child's offset of (50, 50) puts the child at screen (150,
    // 150), so this press is local 5,5.
    f.manager.MouseDown(155, 155, 1);
    f.manager.MouseMove(160, 158);
    f.manager.MouseUp(160, 158, 1);
    // Keeps only the child's own press, drag and release lines, skipping its hover events and
    // every parent line.
    Log events;
    for (const std::string& line : log)
        if (line.rfind("C ", 0) == 0 && line.find("move") == std::string::npos &&
            line.find("enter") == std::string::npos && line.find("leave") == std::string::npos)
            events.push_back(line);
    // Press, drag and release all relative to the child's own top-left (150, 150).
    EXPECT_EQ(events, Log({"C down 5,5 b0 c1", "C drag 10,8", "C up 10,8 b0 c1"}));
}

TEST(WidgetManager, FocusFollowsPressOnlyForWidgetsThatWantIt) {
    Scene s;
    // Only A asks for the focus; B does not, so pressing on B later leaves the focus with A.
    s.a.mWantsFocus = true;
    s.f.manager.MouseDown(20, 20, 1);
    s.f.manager.MouseUp(20, 20, 1);
    EXPECT_EQ(s.f.manager.mFocusWidget, &s.a);
    EXPECT_TRUE(s.a.mHasFocus);
    s.f.manager.MouseDown(150, 150, 1);  // B does not want the focus
    s.f.manager.MouseUp(150, 150, 1);
    EXPECT_EQ(s.f.manager.mFocusWidget, &s.a);
    // Key and wheel input go to the focused widget, not to the one under the pointer; 65 and 'a'
    // log as 65 and 97.
    s.f.manager.KeyDown(65);
    s.f.manager.KeyChar('a');
    s.f.manager.KeyUp(65);
    s.f.manager.MouseWheel(-1);
    EXPECT_NE(std::find(s.log.begin(), s.log.end(), "A keydown 65"), s.log.end());
    EXPECT_NE(std::find(s.log.begin(), s.log.end(), "A char 97"), s.log.end());
    EXPECT_NE(std::find(s.log.begin(), s.log.end(), "A keyup 65"), s.log.end());
    EXPECT_NE(std::find(s.log.begin(), s.log.end(), "A wheel -1"), s.log.end());
    // Removing the focused widget must clear mFocusWidget and tell A that it lost the focus, so
    // the manager keeps no pointer to a detached widget.
    s.f.manager.RemoveWidget(&s.a);
    EXPECT_EQ(s.f.manager.mFocusWidget, nullptr);
    EXPECT_FALSE(s.a.mHasFocus);
}

TEST(WidgetManager, TabMovesFocusAndCtrlTabGoesToDefaultTab) {
    Scene s;
    RecordingWidget c("C", &s.log);
    s.f.manager.AddWidget(&c);
    // The tab links are set by hand: forward from A is B, backward from A is C, and C is the
    // manager's default tab target.
    s.a.mTabNext = &s.b;
    s.a.mTabPrev = &c;
    s.f.manager.mDefaultTab = &c;
    s.f.manager.SetFocus(&s.a);
    // Key 9 acts as Tab: the focus follows A's mTabNext to B.
    s.f.manager.KeyDown(9);
    EXPECT_EQ(s.f.manager.mFocusWidget, &s.b);

    s.f.manager.SetFocus(&s.a);
    // While 16 is held, Tab follows mTabPrev instead and reaches C.
    s.f.manager.KeyDown(16);  // Shift+Tab goes back
    s.f.manager.KeyDown(9);
    s.f.manager.KeyUp(16);
    EXPECT_EQ(s.f.manager.mFocusWidget, &c);

    s.log.clear();
    s.f.manager.SetFocus(&s.b);
    // With 17 held, the character 9 goes to the default tab target C without moving the focus,
    // while the keydown and keyup of 17 itself still go to the focused B.
    s.f.manager.KeyDown(17);
    s.f.manager.KeyChar(9);
    s.f.manager.KeyUp(9);  // swallowed while Ctrl is held
    s.f.manager.KeyUp(17);
    // "C lostfocus" comes from moving the focus off C, where the Shift+Tab step left it; the keyup
    // of 9 appears nowhere.
    EXPECT_EQ(s.log, Log({"C lostfocus", "B gotfocus", "B keydown 17", "C char 9", "B keyup 17"}));
}

TEST(WidgetManager, AppFocusLossReleasesKeysThenFocus) {
    Scene s;
    s.f.manager.SetFocus(&s.a);
    // Two keys are held on A, and both must be released for it when the application loses focus.
    s.f.manager.KeyDown(66);
    s.f.manager.KeyDown(40);
    s.log.clear();
    // The log expects the releases of 40 and then 66, followed by the focus loss; the second
    // AppLostFocus adds nothing, and AppGotFocus gives A the focus back.
    s.f.manager.AppLostFocus();
    s.f.manager.AppLostFocus();  // no second time
    s.f.manager.AppGotFocus();
    EXPECT_EQ(s.log, Log({"A keyup 40", "A keyup 66", "A lostfocus", "A gotfocus"}));
    // The released keys are also cleared from the manager's own key state.
    EXPECT_FALSE(s.f.manager.IsKeyDown(66));
    EXPECT_EQ(s.f.manager.mFocusWidget, &s.a);
}

TEST(WidgetManager, KeyCodesOutsideTableReachFocusWidget) {
    Scene s;
    s.f.manager.SetFocus(&s.a);
    s.log.clear();
    // Codes 300 and -4 both still reach the focused widget unchanged.
    s.f.manager.KeyDown(300);
    s.f.manager.KeyDown(-4);
    EXPECT_EQ(s.log, Log({"A keydown 300", "A keydown -4"}));
}

TEST(WidgetManager, ModalWidgetBlocksWidgetsBehindIt) {
    Fixture f;
    Log log;
    RecordingWidget back("back", &log), dialog("dialog", &log), later("later", &log);
    back.Resize(0, 0, 400, 400);
    dialog.Resize(100, 100, 100, 100);
    later.Resize(300, 300, 50, 50);
    f.manager.AddWidget(&back);
    f.manager.AddWidget(&dialog);
    // Hovers over back and focuses it, so that making the dialog modal has something to take away.
    f.manager.MouseMove(10, 10);
    f.manager.SetFocus(&back);
    log.clear();

    // Going modal strips hover and focus from the widget behind at once.
    f.manager.AddBaseModal(&dialog);
    EXPECT_EQ(log, Log({"back leave", "back lostfocus"}));
    // Added after the modal widget, later lies in front of it and stays reachable.
    f.manager.AddWidget(&later);
    // Back is blocked at (10, 10) and nothing else covers the point, so the result is null rather
    // than back.
    EXPECT_EQ(f.manager.GetWidgetAt(10, 10, nullptr, nullptr), nullptr);
    EXPECT_EQ(f.manager.GetWidgetAt(150, 150, nullptr, nullptr), &dialog);
    EXPECT_EQ(f.manager.GetWidgetAt(310, 310, nullptr, nullptr), &later);
    log.clear();
    // A press on the blocked widget reaches nobody, not even the modal widget.
    f.manager.MouseDown(10, 10, 1);
    f.manager.MouseUp(10, 10, 1);
    EXPECT_TRUE(log.empty());

    // Updates: the widget behind still updates (the modifier removes only mouse and focus).
    f.manager.UpdateFrame();
    EXPECT_NE(std::find(log.begin(), log.end(), "back update"), log.end());

    // Ending the modal state gives the focus back to the widget that held it before AddBaseModal.
    f.manager.RemoveBaseModal(&dialog);
    EXPECT_EQ(f.manager.mFocusWidget, &back);
    EXPECT_EQ(f.manager.GetWidgetAt(10, 10, nullptr, nullptr), &back);
}

TEST(WidgetManager, NestedModalsRestoreOuterModalAndFocus) {
    Fixture f;
    Log log;
    RecordingWidget back("back", &log), outer("outer", &log), field("field", &log), inner("inner", &log);
    back.Resize(0, 0, 400, 400);
    outer.Resize(50, 50, 200, 200);
    // Field is a child of outer, so it sits at screen (60, 60) and spans 60 to 109 across and 60
    // to 79 down.
    field.Resize(10, 10, 50, 20);
    inner.Resize(100, 100, 50, 50);
    outer.AddWidget(&field);
    f.manager.AddWidget(&back);
    f.manager.AddWidget(&outer);
    f.manager.AddBaseModal(&outer);
    f.manager.SetFocus(&field);
    f.manager.AddWidget(&inner);
    // A second modal widget over the first drops the focus on field and also blocks outer and its
    // children, so (65, 65) finds nothing.
    f.manager.AddBaseModal(&inner);
    EXPECT_EQ(f.manager.mFocusWidget, nullptr);
    EXPECT_EQ(f.manager.GetWidgetAt(65, 65, nullptr, nullptr), nullptr);

    f.manager.RemoveBaseModal(&outer);  // not the newest: nothing happens
    EXPECT_EQ(f.manager.mBaseModalWidget, &inner);

    // Removing the newest modal widget restores the previous one and the focus held under it;
    // field is reachable again, but back at (5, 5) stays blocked by outer.
    f.manager.RemoveBaseModal(&inner);
    EXPECT_EQ(f.manager.mBaseModalWidget, &outer);
    EXPECT_EQ(f.manager.mFocusWidget, &field);
    EXPECT_EQ(f.manager.GetWidgetAt(65, 65, nullptr, nullptr), &field);
    EXPECT_EQ(f.manager.GetWidgetAt(5, 5, nullptr, nullptr), nullptr);
    f.manager.RemoveBaseModal(&outer);
    EXPECT_EQ(f.manager.mBaseModalWidget, nullptr);
}

// A widget under a modal widget that asks for the keys (a screen starting under a box that
// came up meanwhile) gets them only once every modal widget over it has gone; until then the
// keys go where they went. A widget in front of the modal widget takes them at once, and a
// modal widget brought in front of the focused widget takes the keys from it until it goes.
TEST(WidgetManager, AWidgetUnderAModalWidgetGetsTheKeysOnlyOnceTheModalWidgetsHaveGone) {
    // Each case gets a fresh manager and fresh widgets; act runs after box is modal and focused,
    // and the expected string names whoever receives a key pressed afterwards.
    struct Case {
        const char* why;
        std::function<void(Fixture&, RecordingWidget& back, RecordingWidget& box, RecordingWidget& over)> act;
        // Gets the key pressed while the boxes stand: "box", "over" or "" (no one).
        const char* keysWhileBoxesStand;
    };
    // Each case starts with "box" modal in front of "back", holding the keys.
    // clang-format off
    const Case kCases[] = {
            {"asked under the box",
             [](Fixture& f, RecordingWidget& back, RecordingWidget&, RecordingWidget&) { f.manager.SetFocus(&back); },
             "box"},
            {"asked under a second box over the first",
             [](Fixture& f, RecordingWidget& back, RecordingWidget&, RecordingWidget& over) {
                 // A second modal box goes over the first, and back then asks for the focus under
                 // both.
                 f.manager.AddWidget(&over);
                 f.manager.AddBaseModal(&over);
                 f.manager.SetFocus(&over);
                 f.manager.SetFocus(&back);
             },
             "over"},
            {"held in front of the box, which is then brought to the front",
             [](Fixture& f, RecordingWidget& back, RecordingWidget& box, RecordingWidget&) {
                 // Back is brought in front of the modal box and takes the focus, and then the box
                 // comes back in front of it.
                 f.manager.BringToFront(&back);
                 f.manager.SetFocus(&back);
                 f.manager.BringToFront(&box);
             },
             ""},
            {"held in front of the box, which is then put in front of it",
             [](Fixture& f, RecordingWidget& back, RecordingWidget& box, RecordingWidget&) {
                 f.manager.BringToFront(&back);
                 f.manager.SetFocus(&back);
                 // Same as the case above, but PutInFront places box just ahead of back.
                 f.manager.PutInFront(&box, &back);
             },
             ""},
    };
    // clang-format on
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        Fixture f;
        Log log;
        RecordingWidget back("back", &log), box("box", &log), over("over", &log);
        f.manager.AddWidget(&back);
        f.manager.AddWidget(&box);
        f.manager.AddBaseModal(&box);
        f.manager.SetFocus(&box);
        c.act(f, back, box, over);
        log.clear();
        f.manager.KeyDown(32);
        f.manager.KeyUp(32);
        const std::string who = c.keysWhileBoxesStand;
        // An empty expectation means that neither key event is logged at all.
        EXPECT_EQ(log, who.empty() ? Log() : Log({who + " keydown 32", who + " keyup 32"}));
        // In no case does back hold the focus while a modal widget stands over it.
        EXPECT_FALSE(back.mHasFocus);

        // The boxes go as the application's dialogs do: out of the tree, then no longer modal.
        for (RecordingWidget* gone : {&over, &box}) {
            // Over is in the tree only in the second case; the other cases skip it.
            if (!f.manager.HasWidget(gone)) continue;
            f.manager.RemoveWidget(gone);
            f.manager.RemoveBaseModal(gone);
        }
        // Once both boxes have gone, back's pending request is honoured and back holds the focus.
        EXPECT_EQ(f.manager.mFocusWidget, &back);
        EXPECT_TRUE(back.mHasFocus);
        log.clear();
        // A keyup sent now reaches back, which shows that keys are routed to it.
        f.manager.KeyUp(32);
        EXPECT_EQ(log, Log({"back keyup 32"}));
    }
}

TEST(WidgetManager, AWidgetInFrontOfTheModalWidgetTakesTheKeysAtOnce) {
    Fixture f;
    Log log;
    RecordingWidget back("back", &log), box("box", &log), later("later", &log);
    f.manager.AddWidget(&back);
    f.manager.AddWidget(&box);
    f.manager.AddBaseModal(&box);
    f.manager.SetFocus(&box);
    f.manager.AddWidget(&later);
    // Later stands in front of the modal box, so its focus request is honoured at once.
    f.manager.SetFocus(&later);
    EXPECT_EQ(f.manager.mFocusWidget, &later);
    // Another widget brought to the front leaves it the keys.
    f.manager.BringToFront(&back);
    EXPECT_EQ(f.manager.mFocusWidget, &later);
}

TEST(WidgetManager, RemovingModalWidgetForgetsItInTheStack) {
    Fixture f;
    Log log;
    RecordingWidget outer("outer", &log), inner("inner", &log);
    outer.Resize(0, 0, 100, 100);
    inner.Resize(10, 10, 10, 10);
    f.manager.AddWidget(&outer);
    f.manager.AddBaseModal(&outer);
    f.manager.AddWidget(&inner);
    f.manager.AddBaseModal(&inner);
    // Removing outer while inner is modal clears the saved pointer to outer in the newest entry,
    // the entry that inner's removal would restore from.
    f.manager.RemoveWidget(&outer);  // outer leaves while inner is modal
    EXPECT_EQ(f.manager.mPreModalInfoList.back().prevBaseModalWidget, nullptr);
    f.manager.RemoveBaseModal(&inner);  // pops both entries
    EXPECT_TRUE(f.manager.mPreModalInfoList.empty());
    EXPECT_EQ(f.manager.mBaseModalWidget, nullptr);
}

TEST(WidgetManager, ModalOverCapturedWidgetSendsPendingRelease) {
    Scene s;
    s.f.manager.MouseDown(20, 20, 1);
    s.log.clear();
    // B goes modal over the captured A: A gets a leave and the release of its held button, and the
    // capture ends.
    s.f.manager.AddBaseModal(&s.b);
    EXPECT_EQ(s.log, Log({"A leave", "A up 10,10 b0 c1"}));
    EXPECT_EQ(s.f.manager.mLastDownWidget, nullptr);
}

TEST(WidgetManager, DisablingCapturedWidgetReleasesIt) {
    Scene s;
    s.f.manager.MouseDown(20, 20, 1);
    // Button 3 joins the held left button and logs as b2.
    s.f.manager.MouseDown(20, 20, 3);
    s.log.clear();
    // Disabling A releases each held button in turn and brings mDownButtons back to 0.
    s.a.SetDisabled(true);
    EXPECT_EQ(s.log, Log({"A leave", "A up 10,10 b0 c1", "A up 10,10 b2 c1"}));
    EXPECT_EQ(s.f.manager.mLastDownWidget, nullptr);
    EXPECT_EQ(s.f.manager.mDownButtons, 0);
}

TEST(WidgetManager, OverlaysPaintInPriorityOrder) {
    Fixture f;
    Log log;
    RecordingImage screen(800, 600);
    f.manager.mImage = &screen;
    RecordingWidget a("a", &log), b("b", &log), c("c", &log), d("d", &log);
    f.manager.mCurG = nullptr;
    // The priorities are given out of order: 5, 1, 5, 3.
    f.manager.DeferOverlay(&a, 5);
    f.manager.DeferOverlay(&b, 1);
    f.manager.DeferOverlay(&c, 5);
    f.manager.DeferOverlay(&d, 3);
    // Only b (1) and d (3) are below 4; they paint in ascending priority, whatever the order in
    // which they were deferred.
    f.manager.FlushDeferredOverlays(4);  // paints below 4 only
    EXPECT_EQ(log, Log({"b overlay 1", "d overlay 3"}));
    // kNoPriority flushes the rest; a and c share priority 5 and keep their deferral order.
    f.manager.FlushDeferredOverlays(Velm::WidgetManager::kNoPriority);
    EXPECT_EQ(log, Log({"b overlay 1", "d overlay 3", "a overlay 5", "c overlay 5"}));
    EXPECT_TRUE(f.manager.mDeferredOverlayWidgets.empty());
}

class OverlayWidget : public RecordingWidget {
public:
    using RecordingWidget::RecordingWidget;
    // Defers its overlay during its own draw, so the manager decides when the overlay paints
    // relative to other widgets.
    void Draw(Velm::Graphics* g) override {
        RecordingWidget::Draw(g);
        DeferOverlay(mOverlayPriority);
    }
    int mOverlayPriority = 0;
};

TEST(WidgetManager, HigherPriorityWidgetDrawsOverLowerOverlays) {
    Fixture f;
    Log log;
    RecordingImage screen(800, 600);
    f.manager.mImage = &screen;
    OverlayWidget low("low", &log), high("high", &log);
    low.Resize(0, 0, 10, 10);
    high.Resize(20, 0, 10, 10);
    // High draws after low because of its priority, and its overlay priority is higher too.
    high.mPriority = 1;
    low.mOverlayPriority = 0;
    high.mOverlayPriority = 1;
    f.manager.AddWidget(&low);
    f.manager.AddWidget(&high);
    log.clear();
    f.manager.DrawScreen();
    // Low's overlay at priority 0 is flushed before high draws, so high is painted over it.
    EXPECT_EQ(log, Log({"low draw 0,0", "low overlay 0", "high draw 20,0", "high overlay 1"}));
}

TEST(WidgetManager, RemapMouse) {
    Fixture f;
    // Remaps between the rect at x 10 sized 1024 by 768 and a 512 by 384 rect.
    f.manager.SetRemapRects(Velm::Rect(10, 0, 1024, 768), Velm::Rect(0, 0, 512, 384));
    EXPECT_EQ(f.manager.mWidth, 1044);
    int x = 100, y = 50;
    f.manager.RemapMouse(x, y);
    // The expected values equal 10 + 100 * 1024 / 512 = 210 and 0 + 50 * 768 / 384 = 100.
    EXPECT_EQ(x, 210);
    EXPECT_EQ(y, 100);
}

TEST(WidgetManager, PopupIsRemovedByPressOutsideIt) {
    Scene s;
    // Marking B as the popup makes a press outside it remove B from the manager.
    s.f.manager.mPopupCommandWidget = &s.b;
    // (100, 100) is inside B's span of 60 to 159, so B stays.
    s.f.manager.MouseDown(100, 100, 1);  // inside B: stays
    s.f.manager.MouseUp(100, 100, 1);
    EXPECT_TRUE(s.f.manager.HasWidget(&s.b));
    // (20, 20) is on A only and outside B, so B is removed and the popup pointer is cleared.
    s.f.manager.MouseDown(20, 20, 1);
    s.f.manager.MouseUp(20, 20, 1);
    EXPECT_FALSE(s.f.manager.HasWidget(&s.b));
    EXPECT_EQ(s.f.manager.mPopupCommandWidget, nullptr);
}

TEST(WidgetManager, HandCursorFollowsHover) {
    Scene s;
    // Only B asks for the finger cursor: hovering over B shows the hand, and hovering over A shows
    // the ordinary pointer.
    s.b.mDoFinger = true;
    s.f.manager.MouseMove(150, 150);
    EXPECT_EQ(s.f.app.mCursor, Velm::CURSOR_HAND);
    s.f.manager.MouseMove(20, 20);
    EXPECT_EQ(s.f.app.mCursor, Velm::CURSOR_POINTER);
}

}  // namespace
}  // namespace VelmTest
