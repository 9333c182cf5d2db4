// The game application's start-up pieces: construction defaults, the program's content
// folder and command line, the bonus settings, the bind steps' resource source, the image
// manager of the sprite sheets and the sound entry without a sound system.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/anim/EngineHooks.h"
#include "engine/util/IniFile.h"
#include "game/shell/BonusSettings.h"
#include "game/shell/ResourceIds.h"
#include "game/shell/screens/AppResourceSource.h"
#include "game/shell/screens/ImagesManager.h"
#include "game/shell/screens/ProgramEntry.h"
#include "graphics/MemoryImage.h"
#include "platform/MessageBox.h"
#include "resources/ResourceManager.h"
#include "tests/game/shell/screens/GameAppTestSupport.h"

namespace {

using gameapptest::CallLog;
using gameapptest::ContentFolderScope;
using gameapptest::TestGameApp;
using Velm::GameApp;

// A 32-bit top-left TGA of one colour.
bool WriteTga(const std::string& path, int width, int height, uint32_t argb) {
    std::ofstream out(path, std::ios::binary);
    // clang-format off
    const unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                      static_cast<unsigned char>(width), static_cast<unsigned char>(width >> 8),
                                      static_cast<unsigned char>(height), static_cast<unsigned char>(height >> 8),
                                      32, 0x28};
    // clang-format on
    out.write(reinterpret_cast<const char*>(header), sizeof(header));
    // The colour is written low byte first, so 0xFF336699 becomes the bytes 0x99, 0x66, 0x33,
    // 0xFF, in blue, green, red, alpha order, once for each of the width times height pixels.
    for (int i = 0; i < width * height; ++i) {
        const unsigned char bgra[4] = {static_cast<unsigned char>(argb), static_cast<unsigned char>(argb >> 8),
                                       static_cast<unsigned char>(argb >> 16), static_cast<unsigned char>(argb >> 24)};
        out.write(reinterpret_cast<const char*>(bgra), 4);
    }
    // The stream's state is false if the file could not be opened or any write failed, so a caller
    // can assert on it before anything reads the picture.
    return static_cast<bool>(out);
}

TEST(GameAppStartTest, ConstructionSetsTheGamesDefaults) {
    ContentFolderScope content;
    {
        // The terms file is written in its own block so the stream closes and flushes before the
        // application's constructor reads it.
        std::ofstream terms(content.Dir() / "termins.txt", std::ios::binary);
        terms << "[Main]\r\nGameName=Tile Garden\r\n";
    }
    CallLog log;
    TestGameApp app(&log);
    // Construction registers the new application as the one GameApp::Get returns.
    EXPECT_EQ(GameApp::Get(), &app);
    EXPECT_EQ(app.mWidth, 1024);
    EXPECT_EQ(app.mHeight, 768);
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.4);
    EXPECT_DOUBLE_EQ(app.mSfxVolume, 0.85);
    EXPECT_EQ(app.mColorDepth, 32);
    EXPECT_FALSE(app.mIsWindowed);
    EXPECT_FALSE(app.mAutoStartLoadingThread);
    EXPECT_TRUE(app.mNoSoundNeeded);
    // The product name and registry key are fixed, while the title comes from the GameName entry
    // under [Main] in termins.txt.
    EXPECT_EQ(app.mProductName, "Tilvoria");
    EXPECT_EQ(app.mRegKey, "Tilvorad");
    EXPECT_EQ(app.mTitle, "Tile Garden");
    // The engine's storages are opened (and made) beside the content.
    EXPECT_TRUE(std::filesystem::is_directory(content.Dir() / "sounddescr"));
    EXPECT_TRUE(std::filesystem::is_directory(content.Dir() / "sounds"));
    // Without a sound system nothing plays.
    EXPECT_EQ(app.PlaySound("MouseDown", true), 0);
    EXPECT_EQ(app.PlaySound("background", false), 0);
    EXPECT_FALSE(app.IsAdventureMode());
}

TEST(GameAppStartTest, ATitleOfItsOwnKeyKeepsTheProductName) {
    ContentFolderScope content;
    {
        std::ofstream terms(content.Dir() / "termins.txt", std::ios::binary);
        // The GameName entry's value is its own key, and the title falls back to the product name,
        // as the test name has it.
        terms << "[Main]\r\nGameName=GameName\r\n";
    }
    CallLog log;
    TestGameApp app(&log);
    EXPECT_EQ(app.mTitle, "Tilvoria");
}

// Without its terms file the game says which file is missing, and runs on with the keys of
// its texts as their texts.
TEST(GameAppStartTest, AMissingTermsFileIsNamedInTheBox) {
    ContentFolderScope content;
    std::vector<std::string> boxes;
    // The handler records each box's text and answers OK at once, so a missing file shows no real
    // box and nothing waits for a click.
    plat::SetMessageBoxHandlerForTests([&boxes](const std::string& text, const std::string&, unsigned) {
        boxes.push_back(text);
        return plat::kIdOk;
    });
    {
        // The application lives in its own block so it is destroyed while the recording handler is
        // still set.
        CallLog log;
        TestGameApp app(&log);
        EXPECT_EQ(app.mTitle, "Tilvoria");
    }
    // Clearing the handler puts the default box handler back for later tests.
    plat::SetMessageBoxHandlerForTests(nullptr);
    EXPECT_EQ(boxes, std::vector<std::string>{"Unable to open text file termins.txt"});
}

TEST(ProgramEntryTest, ContentIsTheFolderBesideTheProgramElseTheProgramsOwn) {
    velmtest::TempDir dir;
    // With no content subfolder, the program's own folder is returned with a trailing slash added.
    EXPECT_EQ(Velm::FindContentFolder(dir.Path()), dir.Path() + "/");
    std::filesystem::create_directory(dir / "content");
    EXPECT_EQ(Velm::FindContentFolder(dir.Path()), dir.Path() + "/content/");
    // A trailing slash already on the input is not doubled.
    EXPECT_EQ(Velm::FindContentFolder(dir.Path() + "/"), dir.Path() + "/content/");
}

// Takes the parameters the framework's parser hands on.
class CommandLineApp : public GameApp {
public:
    CommandLineApp() : GameApp(std::make_unique<gameapptest::RecordingFactory>(&mLog)) {}
    // Records each parameter as name=value, so an empty value still shows as a trailing "=".
    void HandleCmdLineParam(const std::string& name, const std::string& value) override {
        mParams.push_back(name + "=" + value);
    }
    CallLog mLog;
    std::vector<std::string> mParams;
};

TEST(ProgramEntryTest, TheRealArgumentsReachTheFrameworksCommandLine) {
    ContentFolderScope content;
    const char* argv[] = {"/opt/my games/tiles", "-record", "-demofile=run 1.dmo", "-changedir=/tmp", ""};
    CommandLineApp app;
    app.mCommandLine = Velm::JoinCommandLine(5, argv);
    // Arguments with a space, and the empty one, are put in quotes; the others are joined as they
    // are.
    EXPECT_EQ(app.mCommandLine, "\"/opt/my games/tiles\" -record \"-demofile=run 1.dmo\" -changedir=/tmp \"\"");
    app.ReadCommandLine();
    // The program path and the empty argument reach no handler; "-record" carries no value, so it
    // arrives as "-record=".
    const std::vector<std::string> expected = {"-record=", "-demofile=run 1.dmo", "-changedir=/tmp"};
    EXPECT_EQ(app.mParams, expected);

    // A value follows its name after "=": written after a space it is a parameter of its own,
    // which the framework refuses as an unknown option.
    CommandLineApp spaced;
    const char* spacedArgv[] = {"tiles", "-changedir", "/tmp/x"};
    spaced.mCommandLine = Velm::JoinCommandLine(3, spacedArgv);
    spaced.ReadCommandLine();
    EXPECT_EQ(spaced.mParams, (std::vector<std::string>{"-changedir=", "/tmp/x="}));
}

TEST(ProgramEntryTest, WindowedAndChangeDirAreTakenFromTheCommandLine) {
    ContentFolderScope content;
    CallLog log;
    TestGameApp app(&log);
    // Without "-changedir" the program stays in its content folder.
    EXPECT_EQ(app.mChangeDirTo, content.Dir().Path() + "/");
    const char* argv[] = {"tiles", "-windowed", "-changedir=/somewhere"};
    app.mCommandLine = Velm::JoinCommandLine(3, argv);
    app.ReadCommandLine();
    EXPECT_TRUE(app.mIsWindowed);
    // The value is taken as written, with no slash added.
    EXPECT_EQ(app.mChangeDirTo, "/somewhere");
}

TEST(BonusSettingsTest, MissingKeysKeepTheirDefaultsAndEmptyValuesGiveZero) {
    struct Case {
        const char* why;
        const char* text;
        Velm::BonusSettings expected;
    };
    const Case kCases[] = {
            {"no file", "", {1000, 150, 400, 350, 500, 2000}},
            {"only TimeBonus", "[Bonuses]\r\nTimeBonus=5\r\n", {5, 150, 400, 350, 500, 2000}},
            {"empty value", "[Bonuses]\r\nBonusGold=\r\nBonusSimple=7\r\n", {1000, 7, 400, 350, 0, 2000}},
            {"another section", "[Other]\r\nTimeBonus=5\r\n", {1000, 150, 400, 350, 500, 2000}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        IniFile_t file;
        // The file name given here only labels the text parsed from memory; no file is opened.
        file.Parse(c.text, std::strlen(c.text), true, "data/settings.txt");
        Velm::BonusSettings bonus;
        // Read only replaces fields whose keys appear under [Bonuses], so in the "empty value"
        // case BonusGold= reads as 0, BonusSimple=7 replaces 150, and the four others keep their
        // defaults.
        bonus.Read(file);
        EXPECT_EQ(bonus.timeBonus, c.expected.timeBonus);
        EXPECT_EQ(bonus.bonusSimple, c.expected.bonusSimple);
        EXPECT_EQ(bonus.bonusSeason, c.expected.bonusSeason);
        EXPECT_EQ(bonus.bonusFlower, c.expected.bonusFlower);
        EXPECT_EQ(bonus.bonusGold, c.expected.bonusGold);
        EXPECT_EQ(bonus.bonusMinigame, c.expected.bonusMinigame);
    }
}

class ResourceAdapterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The content scope is already made by the time SetUp runs, so the application finds its
        // folder.
        app = std::make_unique<TestGameApp>(&log);
        // A 4 by 2 picture is written for the tests to load; if the write fails, the test stops
        // here.
        ASSERT_TRUE(WriteTga(content.Dir() / "pic.tga", 4, 2, 0xFF336699u));
    }
    ContentFolderScope content;
    CallLog log;
    std::unique_ptr<TestGameApp> app;
};

TEST_F(ResourceAdapterTest, TheResourceSourceAnswersFalseForWhatTheManagerLacks) {
    Velm::ResourceManager& manager = *app->GetResourceManager();
    // SetDefaults points relative paths at the content folder, so "pic" finds the TGA written in
    // SetUp, while "nothing" names no file.
    const std::string manifest = "<ResourceManifest><Resources id=\"Init\"><SetDefaults path=\"" +
                                 content.Dir().Path() +
                                 "\"/><Image id=\"IMAGE_CUSTOM_POINTER\" path=\"pic\"/>"
                                 "<Image id=\"IMAGE_NOT_THERE\" path=\"nothing\"/></Resources></ResourceManifest>";
    // On a parse failure, the manager's error text is added to the assertion message.
    ASSERT_TRUE(manager.ParseResourcesBuffer(manifest, "resources.xml")) << manager.GetErrorText();
    Velm::AppResourceSource source(manager);
    Velm::Image* image = nullptr;
    // Defined but not loaded yet, and not defined at all: no picture, no exception.
    EXPECT_FALSE(source.FetchImage("IMAGE_CUSTOM_POINTER", image));
    EXPECT_FALSE(source.FetchImage("IMAGE_UNKNOWN", image));
    Velm::Font* font = nullptr;
    EXPECT_FALSE(source.FetchFont("FONT_DEFAULT", font));
    int sound = -1;
    EXPECT_FALSE(source.FetchSound("SOUND_TIMER", sound));

    // Only the group's first resource, "pic", is loaded; "nothing" is never tried in this test.
    manager.StartLoadResources("Init");
    ASSERT_TRUE(manager.LoadNextResource());
    ASSERT_TRUE(source.FetchImage("IMAGE_CUSTOM_POINTER", image));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 4);
    // The picture stays with the manager's record after the fetch let its handle go.
    EXPECT_EQ(manager.GetImageRes("IMAGE_CUSTOM_POINTER")->mImage.GetImage(), image);
}

TEST_F(ResourceAdapterTest, SpriteSheetPicturesLoadAsTheEmptyGroupOfTheImageManager) {
    Velm::ImagesManager* images = app->GetImagesManager();
    ASSERT_NE(images, nullptr);
    const std::string pic = content.Dir() / "pic";
    // An empty path is refused.
    EXPECT_FALSE(images->AddImage("", "", "", false));
    EXPECT_TRUE(images->AddImage(pic, "", "nopal", false));
    EXPECT_TRUE(images->AddImage(pic, "", "", false));  // registered once
    // A missing file is still accepted at registration; the failure only shows when the group
    // loads.
    EXPECT_TRUE(images->AddImage(content.Dir() / "missing", "", "", false));
    // The two images are the picture and the missing file; the repeated "pic" was not counted
    // again.
    EXPECT_EQ(images->GetNumResources(""), 2);
    // The first registration's "nopal" setting stands, since the repeat with an empty third
    // argument changed nothing.
    EXPECT_FALSE(images->GetImageRes(pic)->mPalletize);

    // Through the engine's hooks, as the sprite sheets register and fetch them.
    EXPECT_TRUE(EngineHooks::AddSpriteImage(content.Dir() / "pic2", "", ""));
    // "pic2" is not on disk either, which makes three entries in the empty group.
    EXPECT_EQ(images->GetNumResources(""), 3);
    images->StartLoadResources("");
    int loaded = 0;
    while (images->LoadNextResource()) ++loaded;
    // The entries load in the order they were added, pic, missing, pic2, so only pic loads before
    // the missing file ends the loop.
    EXPECT_EQ(loaded, 1);  // the missing file stops the group
    Velm::Image* image = EngineHooks::GetImagePtr(pic);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetHeight(), 2);
    // An unregistered name gives a null pointer rather than a load attempt.
    EXPECT_EQ(EngineHooks::GetImagePtr("never registered"), nullptr);
}

TEST_F(ResourceAdapterTest, EngineHooksSeeTheBoundPicturesByName) {
    // The hook maps a resource name to the image bound under that name in ResourceIds.
    EXPECT_EQ(EngineHooks::GetResourceImage("IMAGE_CUSTOM_POINTER"), Velm::IMAGE_CUSTOM_POINTER);
    // A font name is not an image id, so it gives a null pointer, like a name that is not bound.
    EXPECT_EQ(EngineHooks::GetResourceImage("FONT_DEFAULT"), nullptr);
    EXPECT_EQ(EngineHooks::GetResourceImage("IMAGE_NO_SUCH_NAME"), nullptr);
    // GetImage hands back a picture the caller owns, so it is held in a unique_ptr and freed at
    // the end of the test.
    std::unique_ptr<Velm::Image> read(EngineHooks::GetImage(content.Dir() / "pic"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetWidth(), 4);
}

}  // namespace
