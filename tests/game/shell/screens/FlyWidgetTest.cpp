// The flight of the fly-in dialogs: steps toward the resting point and out, arrival without
// overshoot, speed 0, the ids and flags of "Main", and the keys and buttons of the four plain
// dialogs.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/shell/ui/FlyMessage.h"
#include "game/shell/ui/FlyWidget.h"
#include "game/shell/ui/GameUiHost.h"
#include "game/shell/ui/MessageDialog.h"
#include "game/shell/ui/PauseDialog.h"
#include "game/shell/ui/UiDescription.h"
#include "game/shell/ui/UserNameDialog.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/DebugOutput.h"
#include "resources/base/Paths.h"
#include "tests/platform/TempDir.h"
#include "widgets/EditWidget.h"
#include "widgets/HyperlinkWidget.h"

namespace {

using Velm::FlyWidget_t;

// Records the sounds the dialogs ask for; whole updates only.
class RecordingHost : public Velm::GameUiHost {
public:
    // Registering through Set makes this object the host that the dialogs built in each test
    // reach, so their sounds land in this recorder; the destructor clears it with nullptr.
    RecordingHost() { Set(this); }
    ~RecordingHost() override { Set(nullptr); }
    // Each sound is kept by name, with " (own)" added when asBase is false, so the tests can
    // compare the exact order of sounds.
    int PlaySound(const std::string& name, bool asBase) override {
        sounds.push_back(name + (asBase ? "" : " (own)"));
        return 1;
    }
    bool IsSmoothUpdating() override { return false; }
    // Switched by the F6 test: with it false the key does nothing, with it true positions are
    // written below the data folder.
    bool IsDebugMode() override { return debug; }
    std::vector<std::string> sounds;
    bool debug = false;
};

class FlyWidgetTest : public ::testing::Test {
protected:
    // A UI file whose "Main" holds the given lines.
    std::string WriteUi(const std::string& name, const std::string& mainLines, const std::string& more = "") {
        // Writes a file of CRLF lines: a "[Main]" header, then mainLines, then any further
        // sections passed in more. Binary mode keeps the "\r\n" exactly as written.
        const std::string path = mDir / name;
        std::ofstream out(path, std::ios::binary);
        out << "[Main]\r\n" << mainLines << more;
        return path;
    }

    velmtest::TempDir mDir;
    RecordingHost mHost;
};

// One flight from a begin point to a resting point at a given speed, with the centre expected
// after each update.
struct FlightCase {
    const char* why;
    int beginX, beginY, restX, restY, speed;
    // Centre after each whole update, and the update on which the widget rests (0: never).
    std::vector<std::pair<int, int>> centres;
    int restsAfter;
};

// clang-format off
const FlightCase kFlights[] = {
        {"straight down in steps of 100", 300, -200, 300, 150, 100, {{300, -100}, {300, 0}, {300, 100}, {300, 150}}, 4},
        {"a last step longer than the rest lands on the point", 0, 0, 50, 0, 40, {{40, 0}, {50, 0}}, 2},
        {"begin equals rest: arrives on the first step", 120, 80, 120, 80, 10, {{120, 80}}, 1},
        {"diagonal 3-4-5, truncated to whole pixels", 0, 0, 30, 40, 10, {{6, 8}, {12, 16}, {18, 24}, {24, 32}, {30, 40}}, 5},
        {"speed 0 never arrives", 0, 0, 100, 0, 0, {{0, 0}, {0, 0}, {0, 0}}, 0},
};
// clang-format on

TEST_F(FlyWidgetTest, FliesToItsRestingPointInStepsOfItsSpeed) {
    for (const FlightCase& c : kFlights) {
        SCOPED_TRACE(c.why);
        const std::string file = WriteUi(
                "fly.txt", "BeginX=" + std::to_string(c.beginX) + "\r\nBeginY=" + std::to_string(c.beginY) +
                                   "\r\nSpeed=" + std::to_string(c.speed) + "\r\nPosition=" + std::to_string(c.restX) +
                                   "," + std::to_string(c.restY) + ",100,60\r\nID=9\r\n");
        // The second argument becomes the widget's id when its file has no "ID". Before any update
        // the centre sits on the begin point, in the flying-in state.
        FlyWidget_t fly(file, 0, true);
        EXPECT_EQ(fly.GetCenterX(), static_cast<float>(c.beginX));
        EXPECT_EQ(fly.GetCenterY(), static_cast<float>(c.beginY));
        EXPECT_EQ(fly.flyState, FlyWidget_t::kFlyingIn);
        int restedAt = 0;
        for (size_t i = 0; i < c.centres.size(); ++i) {
            fly.Update();
            EXPECT_EQ(fly.GetCenterX(), static_cast<float>(c.centres[i].first)) << "update " << i + 1;
            EXPECT_EQ(fly.GetCenterY(), static_cast<float>(c.centres[i].second)) << "update " << i + 1;
            // Only the first update that finds the widget resting is kept, so later updates cannot
            // move the recorded number.
            if (restedAt == 0 && fly.flyState == FlyWidget_t::kResting) restedAt = static_cast<int>(i) + 1;
        }
        EXPECT_EQ(restedAt, c.restsAfter);
    }
    // One "flywindow" per fly-in, however many steps it took.
    EXPECT_EQ(mHost.sounds.size(), sizeof(kFlights) / sizeof(kFlights[0]));
}

TEST_F(FlyWidgetTest, AButtonFliesItOutAndTheResultIsReportedOnceOut) {
    // With no BeginX or BeginY, the widget starts at 0,0. That is 500 from 400,300, within one
    // step of 1000, so a single update brings it to rest. The flight out to 400,-500 is 800, also
    // one step.
    const std::string file = WriteUi("out.txt", "Speed=1000\r\nPosition=400,300,100,100\r\nEndX=400\r\nEndY=-500\r\n");
    FlyWidget_t fly(file, 42, true);
    EXPECT_EQ(fly.mId, 42);      // no "ID": the creator's id stays
    EXPECT_FALSE(fly.mIsModal);  // no "Modal": modeless
    fly.Update();
    ASSERT_EQ(fly.flyState, FlyWidget_t::kResting);
    // A negative button id leaves the resting dialog where it is and plays no sound, as the
    // recorded sounds show. Id 7 starts the flight out, but mResult keeps kNoResult until the
    // widget is out.
    fly.ButtonDepress(-1);
    EXPECT_EQ(fly.flyState, FlyWidget_t::kResting);
    fly.ButtonDepress(7);
    EXPECT_EQ(fly.flyState, FlyWidget_t::kFlyingOut);
    EXPECT_EQ(fly.mResult, Velm::Dialog::kNoResult);
    fly.Update();
    EXPECT_EQ(fly.flyState, FlyWidget_t::kOut);
    EXPECT_EQ(fly.mResult, 7);
    const std::vector<std::string> sounds = {"flywindow", "MouseDown", "flywindow"};
    EXPECT_EQ(mHost.sounds, sounds);
}

TEST_F(FlyWidgetTest, MainGivesTheIdTheModalFlagAndTexts) {
    // The caption's spaces are trimmed. Missing Speed and Position fall back to 100 and to
    // 200,200,200,300.
    const std::string file = WriteUi("main.txt", "ID=333\r\nModal=1\r\nCaption= Head \r\nText=Body\r\n");
    FlyWidget_t fly(file, 5, false);
    EXPECT_EQ(fly.mId, 333);
    EXPECT_TRUE(fly.mIsModal);
    EXPECT_EQ(fly.mDialogHeader, "Head");
    EXPECT_EQ(fly.mDialogLines, "Body");
    EXPECT_EQ(fly.speed, 100);
    EXPECT_EQ(fly.mWidth, 200);  // "Position" missing: 200,200,200,300
    EXPECT_EQ(fly.mHeight, 300);
    EXPECT_EQ(fly.restX, 200.0f);
}

TEST_F(FlyWidgetTest, MainNumbersOutOfRangeKeepTheirDefaults) {
    // Each of these values is refused as a whole and its default kept. The x of Position does not
    // fit an int, BeginX is taken as out of range too, "1,2" is not one number, and "-" is not a
    // number at all.
    const std::string file = WriteUi("huge.txt",
                                     "Position=99999999999,0,10,10\r\nBeginX=2147483647\r\nEndY=1,2\r\n"
                                     "Speed=-\r\n");
    FlyWidget_t fly(file, 5, false);
    EXPECT_EQ(fly.restX, 200.0f);  // the default place: 200,200,200,300
    EXPECT_EQ(fly.mWidth, 200);
    EXPECT_EQ(fly.beginX, 0.0f);
    EXPECT_EQ(fly.endY, 0.0f);
    EXPECT_EQ(fly.speed, 100);
    // A Position that is readable but too large is clamped to 1024 x 768 rather than refused.
    const std::string wide = WriteUi("wide.txt", "Position=10,20,90000,90000\r\n");
    FlyWidget_t clamped(wide, 5, false);
    EXPECT_EQ(clamped.mWidth, 1024);
    EXPECT_EQ(clamped.mHeight, 768);
}

// Out-of-range and malformed values leave the default of 100 and are reported as: path, " [Main]
// key \"Speed\" = \"", the value, "\": ", then the reason. The table shows 70000 refused while
// 65536 and -65536 are taken.
TEST_F(FlyWidgetTest, ASpeedBeyondTheIntRangeIsRefusedWithFileSectionAndKey) {
    struct Case {
        const char* value;
        int speed;
        const char* reported;  // "" when nothing is
    };
    const Case kCases[] = {
            {"4294967196", 100, "out of range"},
            {"4294967296", 100, "out of range"},
            {"2147483648", 100, "out of range"},
            {"-2147483649", 100, "out of range"},
            {"12345678901234567890", 100, "out of range"},
            {"70000", 100, "out of range"},
            {"65536", 65536, ""},
            {"-65536", -65536, ""},
            {"4294967196junk", 100, "not a number"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.value);
        const std::string file = WriteUi("speed.txt", std::string("Speed=") + c.value + "\r\n");
        std::string log;
        {
            // The capture collects debug output only while it lives, so the text is read before
            // the closing brace ends it.
            plat::CapturedDebugOutput captured;
            FlyWidget_t fly(file, 5, false);
            EXPECT_EQ(fly.speed, c.speed);
            log = captured.Text();
        }
        const std::string report = file + " [Main] key \"Speed\" = \"" + c.value + "\": " + c.reported;
        if (*c.reported != '\0') {
            EXPECT_NE(log.find(report), std::string::npos) << log;
        } else {
            // An accepted value must not be reported at all, so the log may not mention "Speed".
            EXPECT_EQ(log.find("Speed"), std::string::npos) << log;
        }
    }
}

TEST_F(FlyWidgetTest, AFileWithoutSectionsGivesTheFixedLayout) {
    // A file that is absent gives the fixed layout: speed 10, rest at 400,300, and a start the
    // same distance above the top, at 400,-300.
    FlyWidget_t fly(mDir / "missing.txt", 8, true);
    EXPECT_EQ(fly.mId, 8);
    EXPECT_EQ(fly.speed, 10);
    EXPECT_EQ(fly.restX, 400.0f);
    EXPECT_EQ(fly.restY, 300.0f);
    EXPECT_EQ(fly.GetCenterX(), 400.0f);
    EXPECT_EQ(fly.GetCenterY(), -300.0f);
}

TEST_F(FlyWidgetTest, FlyMessageLeavesAfterAHundredUpdatesOfRest) {
    // At speed 10000 the message rests after one update. It then counts its rest in updates.
    const std::string file = WriteUi("msg.txt", "Speed=10000\r\nPosition=10,10,50,50\r\nEndX=10\r\nEndY=-900\r\n");
    FlyMessage message(file, "hello");
    EXPECT_TRUE(message.mIsModal);
    EXPECT_EQ(message.mId, FlyMessage::kDialogId);
    message.Update();
    ASSERT_EQ(message.flyState, FlyWidget_t::kResting);
    // The arriving update is the first of the hundred at rest.
    for (int i = 0; i < 98; ++i) message.Update();
    EXPECT_EQ(message.flyState, FlyWidget_t::kResting);
    message.Update();
    EXPECT_EQ(message.flyState, FlyWidget_t::kFlyingOut);
    message.Update();
    message.Update();
    // Two more updates bring it out, and only then does it report kDoneResult.
    EXPECT_EQ(message.flyState, FlyWidget_t::kOut);
    EXPECT_EQ(message.mResult, FlyMessage::kDoneResult);
}

TEST_F(FlyWidgetTest, MessageBoxKeysAnswerAtOnceOnlyWithTheirButtons) {
    const std::string buttons =
            "[Ok]\r\nType=Button\r\nID=1\r\nPosition=0,0,10,10\r\n[Cancel]\r\nType=Button\r\nID=2\r\nPosition=20,0,10,"
            "10\r\n";
    // One file has Ok and Cancel buttons with ids 1 and 2; the other has no buttons.
    const std::string both = WriteUi("okc.txt", "Position=100,100,200,100\r\n", buttons);
    const std::string none = WriteUi("none.txt", "Position=100,100,200,100\r\n");
    struct KeyCase {
        const char* why;
        const std::string* file;
        int key;
        int result;
        int pending;
    };
    // Enter (13) answers only with an Ok element and Esc (27) only with a Cancel. pendingResult
    // takes that element's id, 1 or 2; without the button the key changes nothing.
    const KeyCase kKeys[] = {
            {"Enter with Ok", &both, 13, Velm::MessageDialog::kEnterResult, 1},
            {"Esc with Cancel", &both, 27, Velm::MessageDialog::kEscResult, 2},
            {"Enter without Ok", &none, 13, Velm::Dialog::kNoResult, 0},
            {"Esc without Cancel", &none, 27, Velm::Dialog::kNoResult, 0},
    };
    for (const KeyCase& c : kKeys) {
        SCOPED_TRACE(c.why);
        Velm::MessageDialog box(*c.file, "caption", "message", 12345);
        EXPECT_EQ(box.mId, 12345);
        box.KeyUp(c.key);
        EXPECT_EQ(box.mResult, c.result);
        EXPECT_EQ(box.pendingResult, c.pending);
    }
}

// A font whose characters are solid blocks (8 pixels a character, 6 wide, 10 high), so that a
// drawn text shows as pixels of its colour.
class BlockFont : public Velm::Font {
public:
    // Blocks are ascent high. The 12 of height leaves two rows between lines.
    BlockFont() {
        ascent = 10;
        height = 12;
    }
    int StringWidth(const std::string& text) override { return 8 * static_cast<int>(text.size()); }
    void DrawString(Velm::Graphics* g, int x, int y, const std::string& text, const Velm::Color& color,
                    const Velm::Rect& clip) override {
        (void)clip;
        g->SetColor(color);
        for (size_t i = 0; i < text.size(); ++i) {
            // Each block is drawn from y - ascent down to the baseline y, so a line of text fills
            // exactly its ascent. Spaces draw nothing, so only letters are counted.
            if (text[i] != ' ') g->FillRect(x + 8 * static_cast<int>(i), y - ascent, 6, ascent);
        }
    }
    // A copy keeps the same ascent and height.
    Velm::Font* Duplicate() override { return new BlockFont(*this); }
};

TEST_F(FlyWidgetTest, MessageBoxDrawsItsBodyInsideItsMessageRectangle) {
    // The box as the shipped files lay it out: 500 x 350 around (512, 384), the body in
    // 40,90,420,150 of the box.
    const std::string file = WriteUi("box.txt", "Position=512,384,500,350\r\nBeginX=512\r\nBeginY=384\r\nSpeed=40\r\n",
                                     "[Message]\r\nType=Link\r\nPosition=40,90,420,150\r\n");
    // "Leave the game now" is 18 characters, 144 pixels wide at 8 each, so it fits the 420-wide
    // body on one line. Its 15 letters draw 15 * 6 * 10 = 900 red pixels.
    Velm::MessageDialog box(file, "caption", "Leave the game now", 12345);
    box.Update();
    ASSERT_EQ(box.flyState, FlyWidget_t::kResting);
    // The box has been placed away from 0,0 on screen, yet the drawing below must still start at
    // its own corner.
    ASSERT_NE(box.mX, 0);
    // A Type=Link element is found by its section name and is a HyperlinkWidget. The test sets its
    // font and its colour to pure red so its pixels can be told apart.
    auto* body = dynamic_cast<Velm::HyperlinkWidget*>(box.GetDescription()->FindWidget("Message"));
    ASSERT_NE(body, nullptr);
    BlockFont font;
    body->SetFont(&font);
    body->mColor = Velm::Color(255, 0, 0);

    // Drawn as the widget manager draws a widget: the box's top left corner at 0,0.
    Velm::MemoryImage target(nullptr);
    target.Create(box.mWidth, box.mHeight);
    Velm::Graphics g(&target);
    box.Draw(&g);
    const uint32_t* pixels = target.GetBits();
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < box.mHeight; ++y) {
        for (int x = 0; x < box.mWidth; ++x) {
            // Only the colour bits are compared; the mask drops the top byte.
            if ((pixels[y * box.mWidth + x] & 0xFFFFFF) != 0xFF0000) continue;
            const bool inBody = x >= 40 && x < 40 + 420 && y >= 90 && y < 90 + 150;
            ++(inBody ? inside : outside);
        }
    }
    // Three words of blocks: 15 characters of 6 x 10 pixels.
    EXPECT_EQ(inside, 15 * 6 * 10);
    // No red pixel may lie outside 40,90,420,150. Text spilling past the body rectangle would be
    // counted here.
    EXPECT_EQ(outside, 0);
}

TEST_F(FlyWidgetTest, PauseEndsOnSpaceOrAnyClick) {
    const std::string file = WriteUi("pause.txt", "Position=100,100,200,100\r\n");
    Velm::PauseDialog pause(file);
    // A letter does not end the pause. Space (32) does, with result 1.
    pause.KeyUp('A');
    EXPECT_EQ(pause.flyState, FlyWidget_t::kFlyingIn);
    pause.KeyUp(32);
    EXPECT_EQ(pause.flyState, FlyWidget_t::kFlyingOut);
    EXPECT_EQ(pause.pendingResult, 1);
    Velm::PauseDialog clicked(file);
    // Any button id ends the pause with 1. Neither pause dialog here plays "MouseDown".
    clicked.ButtonDepress(9);
    EXPECT_EQ(clicked.pendingResult, 1);
    EXPECT_EQ(std::count(mHost.sounds.begin(), mHost.sounds.end(), "MouseDown"), 0);
}

TEST_F(FlyWidgetTest, EscActsAsTheCancelOrCloseElement) {
    // Builds a button section with a given name and id, plus any extra lines such as "Visible=0".
    const auto button = [](const char* name, int id, const char* more = "") {
        return std::string("[") + name + "]\r\nType=Button\r\nID=" + std::to_string(id) + "\r\nPosition=0,0,10,10\r\n" +
               more;
    };
    struct EscCase {
        const char* why;
        std::string elements;
        bool cancelDisabled;
        bool answered;
        int pending;
    };
    const EscCase kCases[] = {
            {"Cancel", button("Ok", 1) + button("Cancel", 3), false, true, 3},
            {"Close", button("Close", 2), false, true, 2},
            {"Cancel before Close", button("Close", 2) + button("Cancel", 5), false, true, 5},
            {"a hidden Cancel: Close", button("Cancel", 5, "Visible=0\r\n") + button("Close", 2), false, true, 2},
            {"a disabled Cancel only", button("Cancel", 5), true, false, 0},
            {"neither", button("Ok", 1), false, false, 0},
    };
    int index = 0;
    for (const EscCase& c : kCases) {
        SCOPED_TRACE(c.why);
        const std::string file =
                WriteUi("esc" + std::to_string(index++) + ".txt", "Position=100,100,200,100\r\n", c.elements);
        FlyWidget_t fly(file, 0, true);
        if (c.cancelDisabled) fly.GetDescription()->FindWidget("Cancel")->SetDisabled(true);
        fly.KeyUp(27);
        EXPECT_EQ(fly.flyState, c.answered ? FlyWidget_t::kFlyingOut : FlyWidget_t::kFlyingIn);
        EXPECT_EQ(fly.pendingResult, c.pending);
    }
    // On its way out the dialog has answered: a second Esc, or one after a click, changes nothing.
    const std::string file = WriteUi("out.txt", "Position=100,100,200,100\r\n", button("Ok", 1) + button("Cancel", 3));
    FlyWidget_t fly(file, 0, true);
    // The click has already set 1. The Esc that follows does not replace it.
    fly.ButtonDepress(1);
    fly.KeyUp(27);
    EXPECT_EQ(fly.pendingResult, 1);
}

// The developer's F6 in the small "Paused" box, with the game's own file names: the content
// folder is only read; with the debug file the positions go below the data folder.
TEST_F(FlyWidgetTest, F6WritesNothingIntoTheContentFolder) {
    namespace fs = std::filesystem;
    const fs::path content = mDir / "content";
    const fs::path data = mDir / "data";
    fs::create_directories(content / "ui");
    fs::create_directories(data);
    const std::string ui =
            "[Main]\r\nID=103\r\nModal=1\r\nPosition=512,384,500,350\r\n"
            "[Ok]\r\nType=Button\r\nID=1\r\nPosition=150,250,200,48\r\n";
    {
        std::ofstream out(content / "ui" / "pausedialog.txt", std::ios::binary);
        out << ui;
    }
    // Sorted full paths of everything below a folder, so two listings can be compared for any file
    // added or changed.
    const auto listing = [](const fs::path& folder) {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) files.push_back(entry.path().string());
        std::sort(files.begin(), files.end());
        return files;
    };
    const auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::vector<std::string> contentBefore = listing(content);
    // The game runs in its content folder; both places are restored whatever the outcome.
    struct Places {
        std::string folder = fs::current_path().string();
        std::string data = Velm::GetAppDataFolder();
        ~Places() {
            Velm::SetAppDataFolder(data);
            fs::current_path(folder);
        }
    } restore;
    fs::current_path(content);
    // The data folder is given with a trailing "/".
    Velm::SetAppDataFolder(data.string() + "/");
    const fs::path written = data / "positions" / "UI" / "pauseDialog.txt";

    struct F6Case {
        const char* why;
        bool debug;
        bool written;
    };
    // The player's run comes first, so the file must not yet exist there. Run the other way round,
    // the debug case would leave the file behind and the first check would fail.
    const F6Case kCases[] = {{"a player's run: the key does nothing", false, false},
                             {"with the debug file: into the data folder", true, true}};
    for (const F6Case& c : kCases) {
        SCOPED_TRACE(c.why);
        mHost.debug = c.debug;
        // Named with a different letter case from the file on disk, yet its Ok element is expected
        // to be read from it.
        Velm::PauseDialog pause("UI/pauseDialog.txt");
        ASSERT_NE(pause.GetDescription()->FindWidget("Ok"), nullptr) << "read from the content folder";
        // The moved Ok is what the debug case must write out as "Position=160,260,200,48".
        pause.GetDescription()->FindWidget("Ok")->Resize(160, 260, 200, 48);
        // 117 is the key code this test uses for F6. It must not start the flight out, and the
        // content folder's listing and file must stay byte for byte the same.
        pause.KeyUp(117);
        EXPECT_EQ(pause.flyState, FlyWidget_t::kFlyingIn);
        EXPECT_EQ(listing(content), contentBefore);
        EXPECT_EQ(read(content / "ui" / "pausedialog.txt"), ui);
        EXPECT_EQ(fs::exists(written), c.written);
    }
    EXPECT_NE(read(written).find("Position=160,260,200,48\r\n"), std::string::npos) << read(written);
}

TEST_F(FlyWidgetTest, NameDialogTakesLettersAndDigitsAndRefusesAnEmptyName) {
    const std::string file = WriteUi("newuser.txt", "Position=100,100,300,200\r\n",
                                     "[Edit]\r\nType=Edit\r\nID=3\r\nPosition=10,10,100,20\r\n");
    Velm::UserNameDialog dialog(file);
    // The edit element with id 3 is taken as the name field, limited to 12 characters.
    ASSERT_NE(dialog.GetEdit(), nullptr);
    EXPECT_EQ(dialog.GetEdit()->mMaxChars, 12);
    for (char c : std::string("aZ09")) EXPECT_TRUE(dialog.AllowChar(3, c)) << c;
    // Space, punctuation and the byte 0xE9 are refused; only ASCII letters and digits pass.
    for (char c : std::string(" .-_!\xE9")) EXPECT_FALSE(dialog.AllowChar(3, c)) << c;
    dialog.GetEdit()->SetText("  ");
    // A name of spaces is trimmed to empty and refused: the dialog stays and keeps flying in.
    dialog.ButtonDepress(1);
    EXPECT_EQ(dialog.GetEdit()->mString, "");
    EXPECT_EQ(dialog.flyState, FlyWidget_t::kFlyingIn);
    dialog.GetEdit()->SetText(" Ann ");
    // Text sent from the edit is trimmed to "Ann" and answers with 1, as Ok would.
    dialog.EditWidgetText(3, " Ann ");
    EXPECT_EQ(dialog.GetEdit()->mString, "Ann");
    EXPECT_EQ(dialog.flyState, FlyWidget_t::kFlyingOut);
    EXPECT_EQ(dialog.pendingResult, 1);
}

TEST_F(FlyWidgetTest, NameDialogShowsItsRuleInTheWarningColourWhenAKeyIsRefused) {
    const std::string file = WriteUi("newuser.txt", "Position=100,100,300,200\r\n",
                                     "[Edit]\r\nType=Edit\r\nID=3\r\nPosition=10,10,100,20\r\n"
                                     "[Rule]\r\nType=Link\r\nCaption=NameRule\r\nPosition=10,40,280,40\r\n");
    Velm::UserNameDialog dialog(file);
    Velm::EditWidget* edit = dialog.GetEdit();
    Velm::HyperlinkWidget* rule = dialog.GetRule();
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(rule, nullptr);
    EXPECT_TRUE(rule->mVisible);
    const Velm::Color calm = rule->mColor;
    // The calm colour must differ from the warning colour, or the checks below could not tell them
    // apart.
    ASSERT_NE(calm, Velm::UserNameDialog::kRefusalColor);
    struct KeyCase {
        const char* why;
        char key;
        bool refused;
    };
    const KeyCase kKeys[] = {
            {"a letter", 'A', false}, {"a space", ' ', true},      {"a hyphen", '-', true},
            {"a digit", '7', false},  {"an accent", '\xE9', true},
    };
    std::string taken;
    for (const KeyCase& c : kKeys) {
        SCOPED_TRACE(c.why);
        // A refused key leaves the text as it was and turns the rule to kRefusalColor. An accepted
        // key is added and leaves the rule calm.
        edit->KeyChar(c.key);
        if (!c.refused) taken += c.key;
        EXPECT_EQ(edit->mString, taken);
        EXPECT_EQ(rule->mColor, c.refused ? Velm::UserNameDialog::kRefusalColor : calm);
        // The warning stays for a moment, then the rule is calm again.
        for (int i = 1; i < Velm::UserNameDialog::kRefusalShowTicks; ++i) dialog.Update();
        EXPECT_EQ(rule->mColor, c.refused ? Velm::UserNameDialog::kRefusalColor : calm);
        dialog.Update();
        EXPECT_EQ(rule->mColor, calm);
    }
}

}  // namespace
