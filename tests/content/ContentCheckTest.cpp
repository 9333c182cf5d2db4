// The content check: loads the generated content folder with the game's own readers and
// names the file and key of anything the code would miss. Screen authors add rows to the
// element and dialog tables below when a screen starts to look up a new name.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/SpriteSheet.h"
#include "engine/util/IniFile.h"
#include "game/board/LayoutFile.h"
#include "game/board/LayoutKinds.h"
#include "game/shell/MusicPlaylist.h"
#include "game/shell/ResourceIds.h"
#include "game/shell/StageCatalogue.h"
#include "game/shell/TilesetCatalogue.h"
#include "game/shell/screens/AppResourceSource.h"
#include "game/shell/screens/HelpPages.h"
#include "graphics/FontData.h"
#include "graphics/FontHost.h"
#include "graphics/ImageFont.h"
#include "graphics/MemoryImage.h"
#include "graphics/SharedImage.h"
#include "resources/ImageLib.h"
#include "resources/ResourceFontMaker.h"
#include "resources/ResourceManager.h"
#include "resources/sound/DSoundManager.h"
#include "tests/content/ContentTree.h"
#include "tools/mkcontent/Resources.h"
#include "tools/mkcontent/TextFiles.h"
#include "tools/mkcontent/TileSets.h"

using namespace contenttest;

namespace {

// A googletest suite that loads the generated content tree with the game's own readers (INI files,
// resource manager, image fonts, sprite sheets, stage and tile set catalogues, layouts, playlists)
// and reports by file and key anything the code would look up and not find. The tables at the top
// list the names, IDs and formats the screens depend on, and most tests walk one table or one
// folder and check each row or file. The tests share no state: each reads content through the
// contenttest helpers and plain relative paths, so the working directory must be the content root.
// kAnyId is a value that none of the checked IDs take; it tells a row to skip its exact-ID check.
constexpr int kAnyId = -2;

// ---- The names the code looks up ----

// A UI element: file, section name, "Type" ("button" stands for DialogButton or Button),
// and the "ID" the code reacts to (kAnyId when the code does not care).
struct UiElement {
    // Path relative to the content root, in the same form as the paths ListFiles returns.
    const char* file;
    // Section name; it must match a section exactly, letter case included.
    const char* name;
    // Compared with the section's Type key; "button" accepts either of two types.
    const char* type;
    // Compared with the section's ID. For a button left at kAnyId the ID may have any value, but
    // the key must still be present.
    int id;
};

// One row per element a screen reads. EveryUiElementTheCodeNeedsIsThere checks every row, and the
// same name may appear in several files, for example Back in ui/map.txt, ui/highscores.txt and
// ui/simpleui.txt.
const UiElement kUiElements[] = {
        {"ui/title.txt", "Continue", "Link", kAnyId},
        {"ui/title.txt", "Slider", "Point", kAnyId},
        {"ui/main.txt", "Game_Adventure", "button", 11},
        {"ui/main.txt", "Game_Simple", "button", 1},
        {"ui/main.txt", "Scores", "button", 4},
        {"ui/main.txt", "Help", "button", 3},
        {"ui/main.txt", "Options", "button", 2},
        {"ui/main.txt", "Exit", "button", 5},
        {"ui/main.txt", "ChangePlayer", "button", 33},
        {"ui/main.txt", "NameLbl", "Link", kAnyId},
        {"ui/main.txt", "ButtonsXY", "Point", kAnyId},
        {"ui/main.txt", "ButtonsWH", "Point", kAnyId},
        {"ui/map.txt", "Back", "button", 1},
        {"ui/map.txt", "Play", "button", 2},
        {"ui/map.txt", "Paper", "Point", kAnyId},
        {"ui/board.txt", "LevelNameLbl", "Link", kAnyId},
        {"ui/board.txt", "GameTypeLbl", "Link", kAnyId},
        {"ui/board.txt", "TimeLbl", "Link", kAnyId},
        {"ui/board.txt", "MatchesLbl", "Link", kAnyId},
        {"ui/board.txt", "TilesRemainingLbl", "Link", kAnyId},
        {"ui/board.txt", "TimeLblCap", "Link", kAnyId},
        {"ui/board.txt", "ShowFree1Lbl", "Link", kAnyId},
        {"ui/board.txt", "ShowFree2Lbl", "Link", kAnyId},
        {"ui/board.txt", "Shuffle", "button", 1},
        {"ui/board.txt", "Hint", "button", 2},
        {"ui/board.txt", "Undo", "button", 3},
        {"ui/board.txt", "SkipGame", "button", 4},
        {"ui/board.txt", "SkipDialog", "button", 5},
        {"ui/board.txt", "Menu", "button", 777},
        {"ui/board.txt", "FreeTiles", "CheckBox", 1},
        {"ui/board.txt", "OverColl1", "Point", kAnyId},
        {"ui/board.txt", "OverColl2", "Point", kAnyId},
        {"ui/board.txt", "RemovedColl1", "Point", kAnyId},
        {"ui/board.txt", "RemovedColl2", "Point", kAnyId},
        {"ui/highscores.txt", "Back", "button", 1},
        {"ui/highscores.txt", "Reset", "button", 2},
        {"ui/highscores.txt", "ListColor", "Point", kAnyId},
        {"ui/highscores.txt", "CaptionPos", "Point", kAnyId},
        {"ui/highscores.txt", "TableRowStart", "Point", kAnyId},
        {"ui/simpleui.txt", "CB1", "RadioButton", 1},
        {"ui/simpleui.txt", "CB2", "RadioButton", 2},
        {"ui/simpleui.txt", "CB3", "RadioButton", 3},
        {"ui/simpleui.txt", "CB4", "RadioButton", 4},
        {"ui/simpleui.txt", "CB5", "RadioButton", 5},
        {"ui/simpleui.txt", "CB6", "RadioButton", 6},
        {"ui/simpleui.txt", "PrevPage", "button", 5},
        {"ui/simpleui.txt", "NextPage", "button", 6},
        {"ui/simpleui.txt", "Back", "button", 1},
        {"ui/simpleui.txt", "Play", "button", 2},
        {"ui/simpleui.txt", "TilesetPrev", "button", 3},
        {"ui/simpleui.txt", "TilesetNext", "button", 4},
        {"ui/simpleui.txt", "ScoreLbl", "Link", kAnyId},
        {"ui/simpleui.txt", "TimeLbl", "Link", kAnyId},
        {"ui/simpleui.txt", "LevelNameLbl", "Link", kAnyId},
        {"ui/simpleui.txt", "LevelLbl", "Link", kAnyId},
        {"ui/gameover.txt", "Done", "button", 1},
        {"ui/comix.txt", "Skip", "button", 1},
        {"ui/comix.txt", "Screen", "Point", kAnyId},
        {"ui/comix.txt", "Comix1", "Point", kAnyId},
        {"ui/comix.txt", "Comix2", "Point", kAnyId},
        {"ui/comix.txt", "Comix3", "Point", kAnyId},
        {"ui/comix.txt", "Comix4", "Point", kAnyId},
        {"ui/comix.txt", "Comix5", "Point", kAnyId},
        {"ui/newuser.txt", "Edit", "Edit", kAnyId},
        {"ui/newuser.txt", "OK", "button", 1},
        {"ui/newuser.txt", "Cancel", "button", 2},
        {"ui/newuser.txt", "Rule", "Link", kAnyId},
        {"ui/changeuser.txt", "Delete", "button", 1},
        {"ui/changeuser.txt", "Select", "button", 2},
        {"ui/changeuser.txt", "Cancel", "button", 3},
        {"ui/changeuser.txt", "LBPos", "Point", kAnyId},
        {"ui/changeuser.txt", "LBSize", "Point", kAnyId},
        {"ui/messagebox.txt", "Caption", "Link", kAnyId},
        {"ui/messagebox.txt", "Message", "Link", kAnyId},
        {"ui/messagebox.txt", "Ok", "button", 1},
        {"ui/messageboxokc.txt", "Caption", "Link", kAnyId},
        {"ui/messageboxokc.txt", "Message", "Link", kAnyId},
        {"ui/messageboxokc.txt", "Ok", "button", 1},
        {"ui/messageboxokc.txt", "Cancel", "button", 2},
        {"ui/options.txt", "MusicVolume", "Slider", 1},
        {"ui/options.txt", "EffectVolume", "Slider", 2},
        {"ui/options.txt", "3DMode", "CheckBox", 1},
        {"ui/options.txt", "FullScreen", "CheckBox", 2},
        {"ui/options.txt", "CustomCursor", "CheckBox", 3},
        {"ui/options.txt", "OK", "button", 1},
        {"ui/selectgame.txt", "Continue", "button", 1},
        {"ui/selectgame.txt", "New", "button", 2},
        {"ui/selectgame.txt", "ScoreLbl", "Link", kAnyId},
        {"ui/selectgame.txt", "LevelNameLbl", "Link", kAnyId},
        {"ui/selectgame.txt", "StageLbl", "Link", kAnyId},
        {"ui/selectgame.txt", "Question", "Link", kAnyId},
        {"ui/selectgame.txt", "FreeQuestion", "Link", kAnyId},
        {"ui/help.txt", "Next", "button", 1},
        {"ui/help.txt", "Close", "button", 2},
        {"ui/help.txt", "Prev", "button", 3},
        {"ui/help.txt", "DontShow", "CheckBox", kAnyId},
        {"ui/help.txt", "DontShowLbl", "Link", kAnyId},
        {"ui/levelname.txt", "GameTypeLbl", "Link", kAnyId},
        {"ui/levelname.txt", "LevelName", "Link", kAnyId},
        {"ui/levelname.txt", "Stage", "Link", kAnyId},
        {"ui/levelname.txt", "ImagePos", "Point", kAnyId},
        {"ui/gamemenuui.txt", "Options", "button", 1},
        {"ui/gamemenuui.txt", "Help", "button", 2},
        {"ui/gamemenuui.txt", "Quit", "button", 3},
        {"ui/gamemenuui.txt", "Continue", "button", 4},
        {"ui/gamemenuui.txt", "Replay", "button", 5},
        {"ui/gamemenuui.txt", "ButtonsXY", "Point", kAnyId},
        {"ui/gamemenuui.txt", "ButtonsWH", "Point", kAnyId},
        {"ui/quitgamesimple.txt", "Exit", "button", 1},
        {"ui/quitgamesimple.txt", "MainMenu", "button", 2},
        {"ui/quitgamesimple.txt", "Cancel", "button", 3},
        {"ui/quitgamesimple.txt", "LevelList", "button", 4},
        {"ui/quitgame.txt", "Exit", "button", 1},
        {"ui/quitgame.txt", "MainMenu", "button", 2},
        {"ui/quitgame.txt", "Cancel", "button", 3},
        {"ui/oneparaleft.txt", "Message1", "Link", kAnyId},
        {"ui/oneparaleft.txt", "DontShow", "CheckBox", kAnyId},
        {"ui/oneparaleft.txt", "OK", "button", 1},
        {"ui/losegameui.txt", "Replay", "button", 1},
        {"ui/losegameui.txt", "ReplayNewBoard", "button", 2},
        {"ui/losegameui.txt", "Menu", "button", 3},
        {"ui/flywindowui.txt", "Label", "Link", kAnyId},
        {"ui/levelcomplete.txt", "ScoreLblValue", "Link", kAnyId},
        {"ui/levelcomplete.txt", "TimeLblValue", "Link", kAnyId},
        {"ui/levelcomplete.txt", "TotalScoreLblValue", "Link", kAnyId},
        {"ui/levelcomplete.txt", "GameScoreLblValue", "Link", kAnyId},
        {"ui/levelcomplete.txt", "ScoreLbl", "Link", kAnyId},
        {"ui/levelcomplete.txt", "TimeLbl", "Link", kAnyId},
        {"ui/levelcomplete.txt", "TotalScoreLbl", "Link", kAnyId},
        {"ui/levelcomplete.txt", "GameScoreLbl", "Link", kAnyId},
        {"ui/levelcomplete.txt", "LevelLbl", "Link", kAnyId},
        {"ui/levelcomplete.txt", "Ok", "button", 0},
        {"ui/levelcomplete.txt", "ButtonsXY", "Point", kAnyId},
        {"ui/levelcomplete.txt", "ButtonsWH", "Point", kAnyId},
        {"ui/levelcomplete.txt", "Buttons2XY", "Point", kAnyId},
        {"ui/levelcomplete.txt", "Buttons2WH", "Point", kAnyId},
        {"ui/tip.txt", "Ok", "button", kAnyId},
        {"ui/tip.txt", "TextColor", "Point", kAnyId},
};

// Fly-in dialogs: the "Main" section's ID (kAnyId when the code sets its own) and Modal.
struct UiDialog {
    // Path of a dialog description, which must hold a [Main] section.
    const char* file;
    // Expected [Main] ID, read with a default of 0, so a missing key fails unless the expected ID
    // is kAnyId.
    int id;
    // A dialog counts as modal only when Modal=1, so a missing key or any other value reads as not
    // modal.
    bool modal;
};

// ui/quitgame.txt and ui/quitgamesimple.txt both expect ID 301, and ui/pausedialog.txt is checked
// only here, not in the element table.
const UiDialog kUiDialogs[] = {
        {"ui/newuser.txt", kAnyId, true},     {"ui/changeuser.txt", 12, true},
        {"ui/messagebox.txt", kAnyId, true},  {"ui/messageboxokc.txt", kAnyId, true},
        {"ui/options.txt", 201, true},        {"ui/selectgame.txt", 303, true},
        {"ui/levelname.txt", 444, true},      {"ui/gamemenuui.txt", 55, true},
        {"ui/quitgamesimple.txt", 301, true}, {"ui/quitgame.txt", 301, true},
        {"ui/pausedialog.txt", 103, true},    {"ui/oneparaleft.txt", 102, true},
        {"ui/losegameui.txt", 305, true},     {"ui/levelcomplete.txt", 15, true},
};

// Pictures that screens expect at a drawing level of their description.
struct UiPicture {
    // Screen description in which some section must draw the picture.
    const char* file;
    // Value the section's Image key must equal, such as a resource name.
    const char* image;
    // Drawing level; a section without a Level key counts as level 0.
    int level;
};

// A row is met only when a single section has Type=Image, the given Image and the given Level
// together.
const UiPicture kUiPictures[] = {
        {"ui/title.txt", "IMAGE_TITLE_BACK", 0},
        {"ui/main.txt", "IMAGE_GAME_BACK", 0},
        {"ui/main.txt", "IMAGE_MAIN_TITLE", 1},
        {"ui/help.txt", "IMAGE_HELP_BACK", 0},
};

// Text keys fixed by the code that a scan of the lookup calls does not find (keys kept in
// tables, built from numbers, or read by the framework).
const char* const kFixedTextKeys[] = {
        "GameName",
        "Loading",
        "Quit",
        "SureExit",
        "Warning",
        "EnterCorrectName",
        "DeleteWarning",
        "ResetHighScores",
        "NotSupported",
        "NotRecommended",
        "Error1",
        "Error2",
        "NoWindowedMode",
        "Error3",
        "NoMorePlayersAvalible",
        "PlayersRepaired",
        "NameTaken",
        "PlayersNotSaved",
        "ScoresNotSaved",
        "SettingsNotSaved",
        "ScoresRepaired",
        "User0",
        "User1",
        "User2",
        "User3",
        "User4",
        "User5",
        "User6",
        "User7",
        "User8",
        "User9",
        "CreateNewUser",
        "HelpNext",
        "HelpDone",
        "NotPlayed",
        "GameUsual",
        "GameSwapColl",
        "GameOneColl",
        "GameMemory",
        "GameLogicalPair",
        "GameOneUnPairColl",
        "Game4Rivers",
        "Matches",
        "TilesRemaining",
        "Stage",
        "Level",
        "OneParaLeftShuffle",
        "TryMore",
        "NoMoreMoves",
        "TipGameTypeTumb",
        "TipHint",
        "BestScore",
        "LevelIndex",
        "BestTime",
};

// Format strings and the conversions the code passes, in order.
struct FormatKey {
    // Text key whose value is read with TextOf.
    const char* key;
    // Compared as a whole vector, so both the number and the order of conversions must match.
    std::vector<char> conversions;  // 's' for a string, 'd' for an int
};

// Keys listed here are exempt from the rule in the last test that every other text must hold no
// conversion at all.
const FormatKey kFormatKeys[] = {
        {"BestScore", {'s'}},
        {"LevelIndex", {'d', 'd'}},
        {"BestTime", {'d', 'd'}},
        {"DamagedKeptAs", {'s'}},
};

// ---- Helpers ----

std::string Value(const IniSection_t& section, const char* key) {
    // A missing key yields an empty string through the "" default, so every caller treats empty as
    // absent.
    std::string value;
    section.GetString(key, "", value);
    return value;
}

// Collects the screen descriptions: every listed path under ui/ except ui/interf.txt, which the
// tests read separately as the table of shared styles.
std::vector<std::string> UiFiles() {
    std::vector<std::string> files;
    for (const std::string& f : ListFiles())
        if (f.rfind("ui/", 0) == 0 && f != "ui/interf.txt") files.push_back(f);
    // Sorting keeps the order of failures the same from run to run, whatever order ListFiles
    // returns.
    std::sort(files.begin(), files.end());
    return files;
}

// The conversions of a printf format: 's', 'd' (also i, u, x), or '?' for others; "%%" skipped.
std::vector<char> Conversions(const std::string& format) {
    // Each '%' that is not part of "%%" adds one entry. For example "%d of %d (100%%)" gives
    // {'d','d'}, and "%-5ls" gives {'s'}.
    std::vector<char> out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        size_t j = i + 1;
        // "%%" prints a literal percent. Skipping past the second '%' keeps it from being read as
        // the start of a conversion.
        if (j < format.size() && format[j] == '%') {
            i = j;
            continue;
        }
        while (j < format.size() && std::strchr("-+ #0123456789.lh", format[j]) != nullptr) ++j;
        // A '%' at the very end of the string has no conversion letter and yields '?'.
        const char c = j < format.size() ? format[j] : '?';
        // 's' maps to 's', and d, i, u and x map to 'd'. Any other letter, such as 'f', 'c' or an
        // upper-case 'X', maps to '?', which never equals a table entry.
        out.push_back(c == 's' ? 's' : std::strchr("diux", c) != nullptr ? 'd' : '?');
        // Sets i to the conversion letter so the loop's ++i moves to the next character.
        i = j;
    }
    return out;
}

// Image names in UI files and styles: a resource id or a picture file.
bool ImageNameResolves(const std::string& name) {
    // A name resolves when the resource table knows it (an unknown name returns RESOURCE_ID_MAX)
    // or when a picture file of that name exists.
    return Velm::GetResourceIdByName(name.c_str()) != Velm::RESOURCE_ID_MAX || PictureExists(name);
}

// ---- Tests ----

TEST(ContentCheck, IniFilesHaveCrLfLineEndsAndParse) {
    // Only files that the generator's NeedsCrLf selects are checked. Every LF must follow a CR,
    // and line counts from 1 for the messages.
    for (const std::string& file : ListFiles()) {
        if (!mkcontent::NeedsCrLf(file)) continue;
        SCOPED_TRACE(file);
        std::string bytes;
        ASSERT_TRUE(ReadBytes(file, &bytes));
        int line = 1;
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] != '\n') continue;
            // The i > 0 guard makes an LF at offset 0 count as bare, without reading before the
            // buffer.
            EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << file << " line " << line << " ends in a bare LF";
            ++line;
        }
        IniFile_t ini;
        // The whole file is parsed even after line-end failures, so a file can report both kinds
        // of fault.
        ini.Parse(bytes.data(), bytes.size(), true, file);
        // ui/logos.txt is parsed like the rest, but it may hold no section.
        if (file != "ui/logos.txt") {
            EXPECT_GT(ini.GetSectionCount(), 0) << file << " has no section";
        }
    }
}

// "vhw.dat" would let only the cards it names draw in 3D. "vhwb.dat" does ship: the video-card
// test reads it, and it keeps the software OpenGL drivers (slower than the program's own
// rasteriser) off the 3D path.
TEST(ContentCheck, NothingThatMustNotShip) {
    // Each listed path is lowered and compared with the whole banned name. Only a file at the
    // content root with one of these names matches; the same name inside a folder does not.
    for (const std::string& file : ListFiles()) {
        std::string lower = file;
        // The cast to unsigned char keeps tolower from getting a negative value for bytes above
        // 127.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        for (const char* banned : {"debug.txt", "play.url", "buynow.url", "vhw.dat", "default.xml"})
            EXPECT_NE(lower, banned) << file << " must not be shipped";
    }
}

// Each row loads its file again. An ASSERT stops the whole test at the first missing file or
// section, so rows after it go unchecked in that run.
TEST(ContentCheck, EveryUiElementTheCodeNeedsIsThere) {
    for (const UiElement& e : kUiElements) {
        SCOPED_TRACE(std::string(e.file) + " [" + e.name + "]");
        IniFile_t ini;
        ASSERT_TRUE(LoadIni(e.file, &ini)) << e.file << " is missing";
        // FindSection matches without regard to case, so it finds the section; the loop below then
        // checks the exact spelling the element lookup needs.
        const IniSection_t* section = ini.FindSection(e.name);
        ASSERT_NE(section, nullptr) << e.file << ": no element [" << e.name << "]";
        // Section names compare without case in the INI reader, but element lookup is exact.
        bool exact = false;
        // Only an exact string match of a section key sets exact. [ok] would be found by
        // FindSection for "Ok" but still fail here.
        for (auto s = ini.SectionsBegin(); s != ini.SectionsEnd(); ++s) exact = exact || s->first == e.name;
        EXPECT_TRUE(exact) << e.file << ": [" << e.name << "] is spelt with another letter case";
        // Type is compared exactly, so "checkbox" does not satisfy "CheckBox".
        const std::string type = Value(*section, "Type");
        if (std::string(e.type) == "button") {
            EXPECT_TRUE(type == "DialogButton" || type == "Button") << e.file << " [" << e.name << "] Type=" << type;
        } else
            EXPECT_EQ(type, e.type) << e.file << " [" << e.name << "] Type";
        // ID is read with a default of -1, so a missing ID fails every row that expects a real
        // number.
        if (e.id != kAnyId) {
            EXPECT_EQ(section->GetInt("ID", -1), e.id) << e.file << " [" << e.name << "] ID";
        }
        // A button at kAnyId needs some ID, because the screen reacts to button IDs. Any value
        // other than -1 passes.
        if (std::string(e.type) == "button" && e.id == kAnyId) {
            EXPECT_NE(section->GetInt("ID", -1), -1) << e.file << " [" << e.name << "] needs an ID";
        }
    }
}

// Checks every listed dialog's [Main] for its ID, its Modal flag and a non-empty Position.
TEST(ContentCheck, DialogsCarryTheirIdsAndAreModal) {
    for (const UiDialog& d : kUiDialogs) {
        SCOPED_TRACE(d.file);
        IniFile_t ini;
        ASSERT_TRUE(LoadIni(d.file, &ini)) << d.file << " is missing";
        const IniSection_t* main = ini.FindSection("Main");
        ASSERT_NE(main, nullptr) << d.file << ": no [Main]";
        if (d.id != kAnyId) {
            // A missing ID reads as 0 and fails here, since none of the expected IDs is 0.
            EXPECT_EQ(main->GetInt("ID", 0), d.id) << d.file << " [Main] ID";
        }
        // Only Modal=1 counts as modal; 2 or a missing key reads as not modal.
        EXPECT_EQ(main->GetInt("Modal", 0) == 1, d.modal) << d.file << " [Main] Modal";
        // Only requires Position to be present and non-empty; its format is not parsed here.
        EXPECT_FALSE(Value(*main, "Position").empty()) << d.file << " [Main] Position";
    }
}

// The board's hint button is made by the screen rather than added by the description, so the test
// needs AddToWidget=0 and a complete look for it.
TEST(ContentCheck, BoardHintButtonIsBuiltByTheScreen) {
    IniFile_t ini, styles;
    ASSERT_TRUE(LoadIni("ui/board.txt", &ini));
    ASSERT_TRUE(LoadIni("ui/interf.txt", &styles));
    const IniSection_t& hint = ini.GetSection("Hint");
    // The default of 1 means a missing AddToWidget key fails, so the 0 must be written out.
    EXPECT_EQ(hint.GetInt("AddToWidget", 1), 0) << "ui/board.txt [Hint] AddToWidget must be 0";
    // Both skip buttons must be hidden with an explicit Visible=0, since a missing key reads as 1.
    EXPECT_EQ(ini.GetSection("SkipGame").GetInt("Visible", 1), 0) << "ui/board.txt [SkipGame] Visible";
    EXPECT_EQ(ini.GetSection("SkipDialog").GetInt("Visible", 1), 0) << "ui/board.txt [SkipDialog] Visible";
    const std::string styleName = Value(hint, "Description");
    // With a Description the look comes from that style in ui/interf.txt; without one the Hint
    // section must carry the keys itself.
    const IniSection_t* style = styleName.empty() ? &hint : styles.FindSection(styleName);
    ASSERT_NE(style, nullptr) << "ui/interf.txt: no style " << styleName;
    // All eight keys must be present and non-empty: an image and a rectangle for each of the
    // normal, over, down and disabled states.
    for (const char* key :
         {"Image", "OverImage", "DownImage", "DisabledImage", "NormalRect", "OverRect", "DownRect", "DisabledRect"})
        EXPECT_FALSE(Value(*style, key).empty()) << "the hint button's look lacks " << key;
}

// Every section of the file is scanned, and one match anywhere is enough; the order of sections
// does not matter.
TEST(ContentCheck, ScreensHaveTheirPictures) {
    for (const UiPicture& p : kUiPictures) {
        IniFile_t ini;
        ASSERT_TRUE(LoadIni(p.file, &ini)) << p.file;
        bool found = false;
        for (auto s = ini.SectionsBegin(); s != ini.SectionsEnd(); ++s)
            found = found || (Value(s->second, "Type") == "Image" && Value(s->second, "Image") == p.image &&
                              s->second.GetInt("Level", 0) == p.level);
        EXPECT_TRUE(found) << p.file << ": no Image " << p.image << " at level " << p.level;
    }
}

// Checks that every image and font named by the shared styles and by every screen description
// resolves, that every Description names an existing style, and that the title pictures and the
// logo screen stay within their limits.
TEST(ContentCheck, StylesPicturesAndFontsOfUiFilesResolve) {
    IniFile_t styles;
    ASSERT_TRUE(LoadIni("ui/interf.txt", &styles));
    // Shared by styles and screen sections: each image key that is present must resolve to a
    // resource or a picture file, and a Font must be a resource name, because a font file alone
    // does not count.
    auto checkLook = [](const std::string& where, const IniSection_t& section) {
        for (const char* key : {"Image", "OverImage", "DownImage", "DisabledImage", "ImageTrack", "ImageThumb"}) {
            const std::string name = Value(section, key);
            if (!name.empty()) {
                EXPECT_TRUE(ImageNameResolves(name)) << where << " " << key << "=" << name;
            }
        }
        const std::string font = Value(section, "Font");
        if (!font.empty()) {
            EXPECT_NE(Velm::GetResourceIdByName(font.c_str()), Velm::RESOURCE_ID_MAX) << where << " Font=" << font;
        }
    };
    // Every style is checked, including styles no screen uses.
    for (auto s = styles.SectionsBegin(); s != styles.SectionsEnd(); ++s)
        checkLook("ui/interf.txt [" + s->first + "]", s->second);
    // interf.txt is left out of UiFiles, so its sections are checked only once, by the loop above.
    for (const std::string& file : UiFiles()) {
        IniFile_t ini;
        ASSERT_TRUE(LoadIni(file, &ini));
        for (auto s = ini.SectionsBegin(); s != ini.SectionsEnd(); ++s) {
            const std::string where = file + " [" + s->first + "]";
            const std::string description = Value(s->second, "Description");
            if (!description.empty()) {
                // The Description must name a section of ui/interf.txt. FindSection ignores case
                // here, unlike the element check.
                EXPECT_NE(styles.FindSection(description), nullptr) << where << " Description=" << description;
            }
            checkLook(where, s->second);
            // The title screen's pictures are released after it: nobody else may name them.
            if (file != "ui/title.txt") {
                // This is a substring search through every key's value, so even a caption or path
                // that contains IMAGE_TITLE_ fails.
                for (auto k = s->second.KeysBegin(); k != s->second.KeysEnd(); ++k)
                    EXPECT_EQ(k->second.value.find("IMAGE_TITLE_"), std::string::npos)
                            << where << " names a title picture";
            }
        }
    }
    // The logo screen is built before any resource is loaded.
    std::string logos;
    // The raw bytes are searched rather than parsed, so these prefixes anywhere in the file, even
    // in a comment, fail the test.
    ASSERT_TRUE(ReadBytes("ui/logos.txt", &logos));
    EXPECT_EQ(logos.find("IMAGE_"), std::string::npos);
    EXPECT_EQ(logos.find("FONT_"), std::string::npos);
}

// Fonts for the manager: image fonts read from their descriptors, glyph sheets from the disk.
class FileFontHost : public Velm::FontHost {
public:
    // The body runs before records is destroyed, so each MemoryImage is deleted while its
    // SharedImage record still exists; the unique_ptrs then free the records.
    ~FileFontHost() override {
        for (auto& record : records) delete record->image;
    }
    // Loads the picture from disk on every call and keeps no cache, so each call makes a new
    // record. When loading fails it returns an empty handle with isNew false. The second argument
    // is ignored.
    Velm::SharedImageHandle GetSharedImage(const std::string& path, const std::string&, bool* isNew) override {
        std::unique_ptr<ImageLib::Image> picture(ImageLib::GetImage(path, false));
        *isNew = false;
        if (!picture) return Velm::SharedImageHandle();
        auto record = std::make_unique<Velm::SharedImage>();
        // The image is built with a null ImageHost, so it only holds pixels for the font code to
        // read.
        record->image = new Velm::MemoryImage(static_cast<Velm::ImageHost*>(nullptr));
        record->image->SetBits(picture->mBits, picture->mWidth, picture->mHeight);
        *isNew = true;
        records.push_back(std::move(record));
        // The handle points to a record owned by this host, so every font using it must be
        // destroyed before the host is.
        return Velm::SharedImageHandle(records.back().get());
    }
    // Collects every message the font code would pop up, so that a test can fail on any of them.
    void Popup(const std::string& text) override { popups.push_back(text); }
    std::vector<std::string> popups;

private:
    std::vector<std::unique_ptr<Velm::SharedImage>> records;
};

// Makes fonts for the resource manager only from image-font descriptor paths. The system-font and
// in-memory image-font requests return nullptr, and tags are ignored.
class FileFontMaker : public Velm::ResourceFontMaker {
public:
    explicit FileFontMaker(FileFontHost& h) : host(h) {}
    Velm::Font* MakeSysFont(const std::string&, int, bool, bool, bool, bool, bool) override { return nullptr; }
    Velm::Font* MakeImageFont(Velm::MemoryImage*, const std::string&) override { return nullptr; }
    // The font stays in a unique_ptr until it proves valid, so a descriptor that fails to load is
    // freed and the caller gets nullptr. On success ownership passes to the caller.
    Velm::Font* MakeImageFont(const std::string& descriptorPath) override {
        std::unique_ptr<Velm::ImageFont> font(new Velm::ImageFont(&host, descriptorPath));
        if (font->fontData == nullptr || !font->fontData->initialized) return nullptr;
        return font.release();
    }
    void ApplyTags(Velm::Font*, const std::vector<std::string>&) override {}

private:
    FileFontHost& host;
};

// Parses the resource manifest, loads and binds the Init, TitleScreen and Game groups in that
// order, requires every non-sound resource ID to be bound, and then checks the generator's table
// and the sizes of some pictures.
TEST(ContentCheck, ManifestLoadsAndEveryResourceIdBinds) {
    // The host is declared first so it is destroyed last: the fonts the manager holds point into
    // its records.
    FileFontHost host;
    FileFontMaker fonts(host);
    Velm::DSoundManager silent{nullptr, false};
    Velm::ResourceManager manager;
    // The font maker and sound manager are set before parsing, so every resource the groups load
    // goes through them.
    manager.SetFontMaker(&fonts);
    manager.SetSoundManager(&silent);
    // GetErrorText is streamed into each message, so a failure names the manifest's own complaint.
    ASSERT_TRUE(manager.ParseResourcesFile("properties/resources.xml")) << manager.GetErrorText();
    Velm::AppResourceSource source(manager);
    // Each group is loaded before its Bind call, and the groups go in order Init, TitleScreen,
    // Game. The bind step reads handles from the groups loaded so far.
    ASSERT_TRUE(manager.LoadResources("Init")) << manager.GetErrorText();
    EXPECT_TRUE(Velm::BindInitResources(source)) << manager.GetErrorText();
    ASSERT_TRUE(manager.LoadResources("TitleScreen")) << manager.GetErrorText();
    EXPECT_TRUE(Velm::BindTitleScreenResources(source)) << manager.GetErrorText();
    ASSERT_TRUE(manager.LoadResources("Game")) << manager.GetErrorText();
    EXPECT_TRUE(Velm::BindGameResources(source)) << manager.GetErrorText();
    // Every ID from 0 to RESOURCE_ID_MAX - 1 is visited, so a resource no group binds shows up
    // here by name.
    for (int id = 0; id < Velm::RESOURCE_ID_MAX; ++id) {
        const std::string name = Velm::GetResourceNameById(id);
        if (name.rfind("SOUND_", 0) == 0) continue;  // sound ids of the silent manager may be 0
        EXPECT_NE(Velm::GetResourceById(id), 0) << name << " is not bound";
    }
    // Google Test streams the message only when the check fails, so front() is reached only when
    // popups is non-empty.
    EXPECT_TRUE(host.popups.empty()) << host.popups.front();

    // The generator's table is the game's table: same names, same groups.
    const auto& table = mkcontent::GetResourceTable();
    // An ASSERT, so the index loop below never reads past either table.
    ASSERT_EQ(static_cast<int>(table.size()), Velm::RESOURCE_ID_MAX);
    // Compares names index by index, so the two tables must also list them in the same order.
    for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].id, Velm::GetResourceNameById(static_cast<int>(i)));

    // Cursors: hot spot in the centre, at most 64 x 64; sparks small enough for the swap burst.
    for (const char* id : {"IMAGE_CUSTOM_POINTER", "IMAGE_CUSTOM_HAND", "IMAGE_CUSTOM_DRAGGING", "IMAGE_CUSTOM_TEXT"}) {
        const auto* res = manager.GetImageRes(id);
        ASSERT_NE(res, nullptr);
        std::unique_ptr<ImageLib::Image> picture(ImageLib::GetImage(res->mPath, false));
        ASSERT_TRUE(picture) << res->mPath;
        EXPECT_LE(picture->mWidth, 64);
        EXPECT_LE(picture->mHeight, 64);
    }
    const auto* sparkle = manager.GetImageRes("IMAGE_SPARKLE");
    ASSERT_NE(sparkle, nullptr);
    std::unique_ptr<ImageLib::Image> sparks(ImageLib::GetImage(sparkle->mPath, false));
    ASSERT_TRUE(sparks);
    // Uses integer division: a sheet 159 pixels wide gives 39 and passes, one 160 pixels wide
    // gives 40 and fails.
    EXPECT_LT(sparks->mWidth / 4, 40);
    EXPECT_LT(sparks->mHeight, 50);
}

// Builds each image font straight from its descriptor with a FileFontHost and requires it to
// initialise with no popup. The first path is given without a .txt ending.
TEST(ContentCheck, FontsLoadIncludingTheDefaultFont) {
    FileFontHost host;
    for (const char* path :
         {"fonts/Tahoma14", "fonts/default14.txt", "fonts/numbers24.txt", "fonts/defaultadd16.txt"}) {
        Velm::ImageFont font(&host, path);
        ASSERT_NE(font.fontData, nullptr) << path;
        EXPECT_TRUE(font.fontData->initialized) << path;
    }
    Velm::ImageFont glowing(&host, "fonts/defaultadd16.txt");
    ASSERT_NE(glowing.fontData, nullptr);
    // The descriptor must yield exactly two layers; one or three both fail.
    EXPECT_EQ(glowing.fontData->layers.size(), 2u) << "FONT_DEFAULT_ADD has its glow layer";
    EXPECT_TRUE(host.popups.empty()) << host.popups.front();
}

// Checks every .anim and .spr file: its sprite sheet must load, list rectangles and name an
// existing picture, and each animation's frames must index that sheet.
TEST(ContentCheck, EveryAnimationHasItsSheetAndTheShuffleEnds) {
    int checked = 0;
    for (const std::string& file : ListFiles()) {
        // The size checks exclude a bare ".anim" or ".spr" name and keep compare from starting
        // before the string.
        const bool anim = file.size() > 5 && file.compare(file.size() - 5, 5, ".anim") == 0;
        const bool spr = file.size() > 4 && file.compare(file.size() - 4, 4, ".spr") == 0;
        if (!anim && !spr) continue;
        SCOPED_TRACE(file);
        IniFile_t ini;
        ASSERT_TRUE(LoadIni(file, &ini));
        const IniSection_t& main = ini.GetSection("Main");
        // A .spr file keeps its sheet in [Main] itself; an .anim names another section in its
        // Sprite key.
        const IniSection_t* sheetSection = spr ? &main : ini.FindSection(Value(main, "Sprite"));
        ASSERT_NE(sheetSection, nullptr) << file << ": no sheet section named by Sprite=" << Value(main, "Sprite");
        SpriteSheet_t sheet;
        ASSERT_TRUE(sheet.LoadFromSection(*sheetSection)) << file;
        EXPECT_FALSE(sheet.rects.empty()) << file << ": the sheet lists no rectangle";
        EXPECT_TRUE(PictureExists(sheet.imageFile)) << file << ": ImageFile=" << sheet.imageFile << " does not exist";
        if (anim) {
            // Frames is a comma list of rectangle indices. With 3 rectangles "0,1,2" passes and
            // "3" fails, and atoi reads text that is not a number as 0.
            std::stringstream frames(Value(main, "Frames"));
            std::string item;
            int count = 0;
            while (std::getline(frames, item, ',')) {
                ++count;
                EXPECT_LT(std::atoi(item.c_str()), static_cast<int>(sheet.rects.size())) << file << ": frame " << item;
            }
            // An empty or missing Frames key yields no items and fails here.
            EXPECT_GT(count, 0) << file << ": no Frames";
            // A Width key marks a scrolling picture, which also needs a positive Height and a
            // first rectangle with a positive width.
            if (main.HasKey("Width")) {
                EXPECT_TRUE(main.GetInt("Width", 0) > 0 && main.GetInt("Height", 0) > 0 && sheet.rects[0].width > 0)
                        << file << ": a scrolling picture needs an area and a tile size";
            }
        }
        ++checked;
    }
    // A lower bound on files checked, so a content tree that lost its animations cannot pass by
    // having nothing to check.
    EXPECT_GE(checked, 12);
    IniFile_t shuffle;
    ASSERT_TRUE(LoadIni("data/shuffle.anim", &shuffle));
    // The default of 1 means NeverEnding=0 must be written out for the shuffle animation to count
    // as ending.
    EXPECT_EQ(shuffle.GetSection("Main").GetInt("NeverEnding", 1), 0) << "data/shuffle.anim must end";
    // These paths are tested through the file system, relative to the working directory.
    for (const char* required : {"data/over.anim", "data/selected2.anim", "data/bridgeshine.anim", "data/shadow.spr",
                                 "data/hint.anim", "data/clouds1.anim", "data/clouds2.anim", "data/waves.anim",
                                 "data/waves2.anim", "data/coll.anim", "data/remover.anim", "data/userbar.anim"})
        EXPECT_TRUE(std::filesystem::is_regular_file(required)) << required << " is missing";
}

// Requires exactly one Item section in the level-complete effect and that it ends, that every Item
// image of the other effects resolves, and that the high-score effect's picture file exists.
TEST(ContentCheck, ParticleEffectsAndTheLevelCompleteBurst) {
    IniFile_t level;
    ASSERT_TRUE(LoadIni("particles/levelcomplete.ini", &level));
    int items = 0;
    for (auto s = level.SectionsBegin(); s != level.SectionsEnd(); ++s)
        if (s->first.find("Item") != std::string::npos) {
            ++items;
            // NeverEnding is read with a default of 0, so a missing key counts as ending; only the
            // value 1 fails.
            EXPECT_NE(s->second.GetInt("NeverEnding", 0), 1)
                    << "particles/levelcomplete.ini [" << s->first << "] never ends";
        }
    EXPECT_EQ(items, 1) << "particles/levelcomplete.ini must hold exactly one Item";
    for (const std::string& file : ListFiles()) {
        // particles/highscores.ini is skipped here because its picture is named differently, by an
        // ImageFile under images/ checked below.
        if (file.rfind("particles/", 0) != 0 || file == "particles/highscores.ini") continue;
        IniFile_t ini;
        ASSERT_TRUE(LoadIni(file, &ini));
        for (auto s = ini.SectionsBegin(); s != ini.SectionsEnd(); ++s) {
            if (s->first.find("Item") == std::string::npos) continue;
            EXPECT_TRUE(ImageNameResolves(Value(s->second, "Image"))) << file << " [" << s->first << "] Image";
        }
    }
    IniFile_t high;
    ASSERT_TRUE(LoadIni("particles/highscores.ini", &high));
    EXPECT_TRUE(std::filesystem::is_regular_file("images/" + Value(high.GetSection("Default"), "ImageFile")))
            << "particles/highscores.ini ImageFile";
}

// Tile count per layer. Incrementing a map entry starts from 0, so a layer gets its count on its
// first tile.
struct LayerCounts {
    std::map<int, int> tiles;  // layer -> count
};

// Walks both stage lists, checking each stage's name and pictures and each level's name, type and
// layout, including the per-layer rules of the layer modes and the flat boards of the swap and
// rivers modes.
TEST(ContentCheck, EveryStageLevelHasAPlayableLayoutForItsMode) {
    int levels = 0;
    for (const char* list : {"stages/stagessimple.txt", "stages/stages.txt"}) {
        StageCatalogue_t catalogue(list);
        ASSERT_GT(catalogue.GetStageCount(), 0) << list << " lists no stage";
        for (int s = 0; s < catalogue.GetStageCount(); ++s) {
            const Stage_t* stage = catalogue.GetStage(s);
            // Only the levels in games0 are visited below; GetGameCount(0) must be positive for
            // each stage.
            ASSERT_GT(stage->GetGameCount(0), 0) << list << ": stage " << s << " has no level";
            EXPECT_TRUE(TextKeys().count(stage->name)) << list << ": stage name key '" << stage->name << "'";
            EXPECT_TRUE(PictureExists(stage->day)) << list << ": stage " << s << " Day=" << stage->day;
            EXPECT_TRUE(PictureExists(stage->night)) << list << ": stage " << s << " Night=" << stage->night;
            if (!stage->mapImage.empty()) {
                EXPECT_TRUE(PictureExists(stage->mapImage)) << "MapImage=" << stage->mapImage;
            }
            for (const auto& level : stage->games0) {
                ++levels;
                const std::string where = std::string(list) + " stage " + std::to_string(s) + " level " + level->name;
                EXPECT_TRUE(TextKeys().count(level->name)) << where << ": no text for the name";
                // Types outside 0 to 6 fail, matching the seven modes checked in the free-play
                // test.
                EXPECT_TRUE(level->type >= 0 && level->type <= 6) << where << " Type=" << level->type;
                Velm::LayoutFileData data;
                std::string error;
                ASSERT_TRUE(Velm::LoadLayoutFile("layouts/" + level->layout, data, error)) << where << ": " << error;
                // Tiles are removed in pairs, so an odd count such as 143 fails.
                EXPECT_EQ(data.itemCount % 2, 0) << where << ": " << level->layout << " has an odd tile count";
                if (level->type == 2 || level->type == 5) {
                    // Played one layer at a time: every layer from the top down holds an even
                    // number of tiles, at least two and at most 42 (the number of faces).
                    LayerCounts counts;
                    for (const auto& tile : data.tiles) ++counts.tiles[tile.layer];
                    // The highest layer is the last map key. Every layer from 0 up to it is then
                    // checked, so a gap fails: counts {0:40, 1:10, 3:4} make layer 2 read as 0.
                    const int top = counts.tiles.rbegin()->first;
                    for (int layer = 0; layer <= top; ++layer) {
                        // count() is tested first so a missing layer reads as 0.
                        const int n = counts.tiles.count(layer) ? counts.tiles[layer] : 0;
                        EXPECT_TRUE(n >= 2 && n <= 42 && n % 2 == 0) << where << ": layer " << layer << " holds " << n;
                    }
                }
                if (level->type == 1 || level->type == 6) {
                    for (const auto& tile : data.tiles)
                        EXPECT_EQ(tile.layer, 0) << where << ": the swap and rivers boards are flat";
                }
            }
            if (!stage->mapImage.empty()) {
                // A stage with a map needs at least one map point per level; extra points pass.
                EXPECT_GE(stage->mapPoints.size(), stage->games0.size()) << list << ": a map point per level";
            }
        }
    }
    // Counts levels over both lists together, as a lower bound.
    EXPECT_GE(levels, 30);
}

// Requires free play to hold at least 24 levels and every mode 0 to 6 at least twice, and every
// adventure level to play a board of its own that free play does not use.
TEST(ContentCheck, FreePlayHasEveryModeTwiceAndEveryAdventureLevelItsOwnBoard) {
    std::map<int, int> modes;  // type -> free-play levels
    std::set<std::string> freeBoards;
    int freeLevels = 0;
    StageCatalogue_t simple("stages/stagessimple.txt");
    for (int s = 0; s < simple.GetStageCount(); ++s)
        for (const auto& level : simple.GetStage(s)->games0) {
            ++freeLevels;
            // Indexing a map creates missing entries at 0, so the loop below can read modes[type]
            // for every mode, including modes no level uses.
            ++modes[level->type];
            freeBoards.insert(level->layout);
        }
    EXPECT_GE(freeLevels, 24) << "free-play levels";
    for (int type = 0; type <= 6; ++type) EXPECT_GE(modes[type], 2) << "free-play levels of mode " << type;
    std::map<std::string, std::string> adventureBoards;  // layout -> level
    StageCatalogue_t adventure("stages/stages.txt");
    for (int s = 0; s < adventure.GetStageCount(); ++s)
        for (const auto& level : adventure.GetStage(s)->games0) {
            // emplace leaves an existing entry untouched and returns false. first.first then
            // points at that entry, whose value names the level that took the board first.
            const auto first = adventureBoards.emplace(level->layout, level->name);
            EXPECT_TRUE(first.second) << level->name << " plays the board of " << first.first->second << " ("
                                      << level->layout << ")";
            // Adventure boards must not appear in the set of free-play layouts.
            EXPECT_EQ(freeBoards.count(level->layout), 0u)
                    << level->name << " plays a free-play board (" << level->layout << ")";
        }
    // Counts distinct adventure boards, which equals the adventure level count when no duplicate
    // was reported.
    EXPECT_GE(adventureBoards.size(), 6u);
}

// Loads every file under layouts/, whether a level uses it or not, and requires an even tile count
// and an empty report from CheckLayoutKinds.
TEST(ContentCheck, EveryShippedLayoutPassesTheChecker) {
    int layouts = 0;
    for (const std::string& file : ListFiles()) {
        if (file.rfind("layouts/", 0) != 0) continue;
        Velm::LayoutFileData data;
        std::string error;
        EXPECT_TRUE(Velm::LoadLayoutFile(file, data, error)) << error;
        EXPECT_EQ(data.itemCount % 2, 0) << file;
        EXPECT_EQ(Velm::CheckLayoutKinds(data), "") << file;
        if (file == "layouts/classic.lay") {
            // The classic board must hold exactly 144 tiles.
            EXPECT_EQ(data.itemCount, 144);
        }
        ++layouts;
    }
    // A lower bound on the number of layout files, so a lost folder does not pass unnoticed.
    EXPECT_GE(layouts, 31);
}

// The tiles of other kinds on the boards the levels play, listed board by board: every tool
// and the hint tile stand on two boards or more, in two modes or more, and only in modes where
// they act (none in memory, where a tool once taken is never spent; no change or remover tool
// in the logical pairs, which turn them into ordinary tiles); fixed faces, a link and
// collection tiles on a board each; every tool and hint tile is free when its level starts, by
// the rules of the level's mode. The first board of free play and of the adventure is
// plain, and the modes whose deal is not the peeling deal (swap, the layer modes, memory)
// play plain boards, so the finishability check of the deal covers every board with them.
TEST(ContentCheck, TheBoardsHoldEveryKindOfTileWhereItActs) {
    // The tile kinds as numbers, which are used as the keys CountLayoutKinds reports; kind 0 is an
    // ordinary tile.
    enum { kSwap = 1, kChange = 2, kFixed = 3, kRemover = 4, kHint = 5, kCollection = 6, kLinkEnd = 7, kLink = 8 };
    std::map<int, std::set<std::string>> boardsOf;  // kind -> boards
    std::map<int, std::set<int>> modesOf;           // kind -> modes
    for (const char* list : {"stages/stagessimple.txt", "stages/stages.txt"}) {
        StageCatalogue_t catalogue(list);
        // first is reset for each list, so the first level of free play and the first level of the
        // adventure must both be plain.
        bool first = true;
        for (int s = 0; s < catalogue.GetStageCount(); ++s)
            for (const auto& level : catalogue.GetStage(s)->games0) {
                Velm::LayoutFileData data;
                std::string error;
                ASSERT_TRUE(Velm::LoadLayoutFile("layouts/" + level->layout, data, error)) << error;
                // Prints one line per level to standard output, listing the kinds on its board, so
                // the whole spread can be read even when the test passes.
                std::printf("%-24s %-16s mode %d: %s\n", list, level->layout.c_str(), level->type,
                            Velm::DescribeLayoutKinds(data).c_str());
                const std::string where = std::string(list) + " " + level->name + " (" + level->layout + ", mode " +
                                          std::to_string(level->type) + ")";
                EXPECT_EQ(Velm::CheckLayoutKinds(data), "") << where;
                // An empty string means every tool and hint tile is free at the start by the rules
                // of this level's mode.
                EXPECT_EQ(Velm::CheckToolTilesFree(data, level->type), "") << where;
                const std::map<int, int> kinds = Velm::CountLayoutKinds(data);
                // Plain means kind 0 is the only kind counted: {0:144} is plain, while {0:140,
                // 5:4} is not.
                const bool plain = kinds.size() == 1 && kinds.begin()->first == 0;
                if (first) {
                    EXPECT_TRUE(plain) << where << ": the first board stays plain";
                }
                first = false;
                // Modes 1, 2, 3 and 5 must play plain boards.
                if (level->type == 1 || level->type == 2 || level->type == 3 || level->type == 5) {
                    EXPECT_TRUE(plain) << where << ": a mode without the peeling deal plays plain boards";
                }
                for (const auto& [kind, count] : kinds) {
                    if (kind == 0) continue;
                    boardsOf[kind].insert(level->layout);
                    modesOf[kind].insert(level->type);
                    // Mode 4 may carry other kinds, but not change or remover tiles.
                    if (level->type == 4) {
                        EXPECT_TRUE(kind != kChange && kind != kRemover)
                                << where << ": the logical pairs make " << Velm::LayoutKindName(kind)
                                << " tiles ordinary";
                    }
                }
            }
    }
    // Reading a kind no board holds yields an empty set through operator[], so it fails with size
    // 0.
    for (int kind : {kSwap, kChange, kRemover, kHint}) {
        EXPECT_GE(boardsOf[kind].size(), 2u) << "boards with " << Velm::LayoutKindName(kind) << " tiles";
        EXPECT_GE(modesOf[kind].size(), 2u) << "modes with " << Velm::LayoutKindName(kind) << " tiles";
    }
    // These kinds need only one board each, in any mode.
    for (int kind : {kFixed, kCollection, kLinkEnd, kLink})
        EXPECT_GE(boardsOf[kind].size(), 1u) << "boards with " << Velm::LayoutKindName(kind) << " tiles";
}

// Loads the tile set catalogue and checks each set's groups against the generator's table. The
// last set is taken as the logic set, and every group sprite must be a 58 by 68 picture.
TEST(ContentCheck, TileSetsHaveEveryGroupAndTheLogicSetComesLast) {
    TilesetCatalogue_t catalogue;
    catalogue.Load("tilesets/tilesets.set");
    // At least two sets are needed: one or more ordinary sets and the logic set.
    ASSERT_GE(catalogue.GetCount(), 2);
    for (int t = 0; t < catalogue.GetCount(); ++t) {
        const Tileset_t* set = catalogue.GetTileset(t);
        const bool logic = t == catalogue.GetCount() - 1;
        // An ASSERT, because the generator's table is indexed by group number below.
        ASSERT_EQ(set->GetGroupCount(), mkcontent::kTileGroupCount) << "tile set " << t;
        int ordinary = 0;
        for (int g = 0; g < set->GetGroupCount(); ++g) {
            const TileGroup_t* group = set->GetGroup(g);
            // The expected group and type depend on the index and on whether the set is the logic
            // set.
            const mkcontent::TileGroupInfo expected = mkcontent::GetTileGroupInfo(g, logic);
            EXPECT_EQ(group->group, expected.group) << "tile set " << t << " group " << g;
            EXPECT_EQ(group->type, expected.type) << "tile set " << t << " group " << g;
            ordinary += group->type == 0 ? 1 : 0;
            std::unique_ptr<ImageLib::Image> picture(ImageLib::GetImage(group->sprite, false));
            ASSERT_TRUE(picture) << "tile set " << t << " group " << g << ": " << group->sprite;
            EXPECT_EQ(picture->mWidth, 58);
            EXPECT_EQ(picture->mHeight, 68);
        }
        // Each tile type from 1 to 8 must be carried by at least one group of every set.
        for (int type = 1; type <= 8; ++type) {
            bool found = false;
            for (int g = 0; g < set->GetGroupCount(); ++g) found = found || set->GetGroup(g)->type == type;
            EXPECT_TRUE(found) << "tile set " << t << " has no face of type " << type;
        }
        if (logic) {
            // The logic set must hold exactly 42 groups of type 0.
            EXPECT_EQ(ordinary, 42) << "the logic set deals exactly its 21 pairs";
        }
    }
}

TEST(ContentCheck, SoundsAndMusicExist) {
    // Lowers the name and looks under sounds/ for an .ogg and then a .wav, so "Hint" and "hint"
    // name the same file.
    auto exists = [](const std::string& name) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        return std::filesystem::is_regular_file("sounds/" + lower + ".ogg") ||
               std::filesystem::is_regular_file("sounds/" + lower + ".wav");
    };
    // Wave names the code plays, including the two music tracks under sounds/music/.
    for (const char* wave : {"MouseDown",
                             "MouseEnter",
                             "flywindow",
                             "PrevNext",
                             "lightning",
                             "fire",
                             "map",
                             "scorecomplete",
                             "tipwindow",
                             "RemoveColl",
                             "SelectColl",
                             "invalid",
                             "LevelComplete",
                             "StageComplete",
                             "collappear",
                             "Shuffle",
                             "hint",
                             "Hint",
                             "undo",
                             "nomoremoves",
                             "timeup",
                             "timeending",
                             "swap",
                             "swapbonus",
                             "SwapDone",
                             "change",
                             "changebonus",
                             "ChangeDone",
                             "remover",
                             "jewelfound",
                             "jewelfoundscore",
                             "clothesready",
                             "music/mainmenu",
                             "music/track1"})
        EXPECT_TRUE(exists(wave)) << "sounds/" << wave;
    // Each sound description is read as raw text: a Group= key must appear, and the first
    // WaveName=, if any, must name an existing sound.
    for (const char* descr : {"base", "background", "backgroundnoloop", "fire", "mouseenter"}) {
        std::string text;
        ASSERT_TRUE(ReadBytes(std::string("sounddescr/") + descr, &text)) << "sounddescr/" << descr;
        EXPECT_NE(text.find("Group="), std::string::npos) << "sounddescr/" << descr << " needs a Group";
        const size_t at = text.find("WaveName=");
        if (at != std::string::npos) {
            // Takes the text up to the line end: "WaveName=fire\r\n" at offset 0 gives substr(9,
            // 4) = "fire". With no line end after it, the npos length takes the rest of the file.
            const std::string wave = text.substr(at + 9, text.find_first_of("\r\n", at) - at - 9);
            EXPECT_TRUE(exists(wave)) << "sounddescr/" << descr << " WaveName=" << wave;
        }
    }
    MusicPlaylist_t playlist;
    // The playlist's entries are lists of track names, each looked up under sounds/music/.
    playlist.Load("sounds/music/music.txt");
    ASSERT_FALSE(playlist.entries.empty()) << "sounds/music/music.txt";
    for (const auto& entry : playlist.entries)
        for (const std::string& track : entry) EXPECT_TRUE(exists("music/" + track)) << "music track " << track;
    std::string ogg;
    // Every Ogg file starts with the bytes "OggS", so this checks that the first track is an Ogg
    // stream rather than another format renamed.
    ASSERT_TRUE(ReadBytes("sounds/music/track1.ogg", &ogg));
    EXPECT_EQ(ogg.compare(0, 4, "OggS"), 0) << "the music is Ogg Vorbis";
}

// Gathers every text key the program needs and requires termins.txt to hold each one. The keys
// come from the fixed list, from lookup calls scanned in the sources, from UI captions, and from
// the key fields of the help and game-over pages.
TEST(ContentCheck, EveryTextKeyTheCodeAndTheDataUseExists) {
    std::set<std::string> needed(std::begin(kFixedTextKeys), std::end(kFixedTextKeys));
    // The lookup calls in the sources.
    const std::regex call(R"re((?:Lookup|Text|FormatTextOf|ShowFlyMessage|ShowLevelError)\("([^"]+)"\s*[,)])re");
    for (const char* folder : {"game", "app", "widgets"}) {
        const std::filesystem::path root = std::filesystem::path(VELM_SOURCE_DIR) / folder;
        // A folder missing from the source tree is skipped, not failed.
        if (!std::filesystem::exists(root)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            // Only .cpp files are scanned; keys that appear only in headers must be in
            // kFixedTextKeys.
            if (entry.path().extension() != ".cpp") continue;
            std::string source;
            ASSERT_TRUE(ReadBytes(entry.path().string(), &source));
            for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it)
                needed.insert((*it)[1].str());
        }
    }
    // Captions of every UI file, names of stage levels and the keys of the help and story pages.
    std::map<std::string, std::string> origin;
    for (const std::string& file : UiFiles()) {
        IniFile_t ini;
        ASSERT_TRUE(LoadIni(file, &ini));
        for (auto s = ini.SectionsBegin(); s != ini.SectionsEnd(); ++s) {
            const std::string caption = Value(s->second, "Caption");
            // Captions of [Main] sections are left out.
            if (!caption.empty() && s->first != "Main") origin[caption] = file + " [" + s->first + "] Caption";
        }
    }
    for (const char* pages : {"data/help.txt", "data/gameover.txt"}) {
        IniFile_t ini;
        ASSERT_TRUE(LoadIni(pages, &ini));
        for (auto s = ini.SectionsBegin(); s != ini.SectionsEnd(); ++s)
            for (auto k = s->second.KeysBegin(); k != s->second.KeysEnd(); ++k) {
                // Only keys whose names start with "Text" hold a text key.
                if (k->first.rfind("Text", 0) != 0) continue;
                std::stringstream fields(k->second.value);
                std::vector<std::string> f;
                std::string item;
                while (std::getline(fields, item, ',')) f.push_back(item);
                // A line of seven or more fields whose fourth field starts with a digit keeps its
                // key in the fifth field. "a,b,c,12,Key,x,y" gives Key, while "x,Key" gives Key
                // from the second field.
                const size_t keyField = f.size() >= 7 && std::isdigit(static_cast<unsigned char>(f[3][0])) ? 4 : 1;
                // Ensures the chosen field exists before it is read.
                ASSERT_GT(f.size(), keyField) << pages << " [" << s->first << "] " << k->first;
                origin[f[keyField]] = std::string(pages) + " [" + s->first + "] " + k->first;
            }
    }
    for (const auto& entry : origin) needed.insert(entry.first);
    for (const std::string& key : needed) {
        const auto where = origin.find(key);
        // Keys from the sources have no entry in origin, so their message names only the key.
        EXPECT_TRUE(TextKeys().count(key)) << "termins.txt has no key '" << key << "'"
                                           << (where != origin.end() ? " (used by " + where->second + ")" : "");
    }
}

// Checks that every listed format key holds exactly the conversions the code passes, that the help
// pages pass HelpPages_t::IsSafeHelpText, and that every other text holds no conversion.
TEST(ContentCheck, FormatStringsHoldTheConversionsTheCodePasses) {
    std::set<std::string> formats;
    for (const FormatKey& f : kFormatKeys) {
        formats.insert(f.key);
        EXPECT_EQ(Conversions(TextOf(f.key)), f.conversions) << "termins.txt " << f.key << "=" << TextOf(f.key);
    }
    for (int page = 1; page <= 3; ++page) {
        const std::string key = "HelpText" + std::to_string(page);
        formats.insert(key);
        // The three help pages are judged by the screen's own rule instead of Conversions, and are
        // added to the exempt set.
        EXPECT_TRUE(HelpPages_t::IsSafeHelpText(TextOf(key))) << "termins.txt " << key;
    }
    for (const std::string& key : TextKeys())
        if (!formats.count(key)) {
            // Texts that use "%%" for a percent sign still pass, because Conversions skips it. A
            // lone "50%" at the end yields '?' and fails.
            EXPECT_TRUE(Conversions(TextOf(key)).empty()) << "termins.txt " << key << " holds a '%'";
        }
}

}  // namespace
