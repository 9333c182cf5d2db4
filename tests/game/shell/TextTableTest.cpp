/*
 * Checks how TextTable_t resolves a key: first the text from the terms file, if any section holds
 * the key, then the framework string table's answer, then the key itself. FakeStringTable stands
 * in for that string table. It gives fixed ids and keeps every error box that Load asks it to
 * show, so tests can compare the box texts exactly. Terms are either parsed in memory by
 * ParseTerms or written to a temporary file. The singleton accessors are checked last.
 */
#include "game/shell/TextTable.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/util/IniFile.h"
#include "tests/game/shell/TestFiles.h"

namespace {

// The framework's string table: a few ids, and a record of the error boxes.
class FakeStringTable : public StringTableSource {
public:
    // Unknown ids give an empty string, and the fallback cases below then expect the key itself,
    // as for NoSuchKey.
    std::string GetString(const std::string& id) override {
        const auto it = strings.find(id);
        return it != strings.end() ? it->second : std::string();
    }
    void ShowError(const std::string& text) override { boxes.push_back(text); }

    std::map<std::string, std::string> strings;
    std::vector<std::string> boxes;
};

// Parses the text in memory, so Load gets a ready IniFile_t and no file is touched.
IniFile_t ParseTerms(const std::string& text) {
    IniFile_t terms;
    terms.Parse(text.data(), text.size(), true, "termins.txt");
    return terms;
}

TEST(TextTable, LookupsAndFallbacks) {
    FakeStringTable strings;
    strings.strings["DIALOG_BUTTON_OK"] = "OK";
    strings.strings["Title"] = "string table title";
    strings.strings[""] = "";
    TextTable_t table;
    // The string table is declared before the table so it outlives it, since Lookup falls back to
    // it after Load.
    table.SetStringTable(&strings);
    table.Load(
            ParseTerms("[Main]\r\n"
                       "Title =  Hello  \r\n"
                       "Quit=Leave\r\n"
                       "Empty=\r\n"
                       "Tabbed=\tText\t\r\n"
                       "[Other]\r\n"
                       "quit=leave quietly\r\n"
                       "[B]\r\nX=from B\r\n"
                       "[a]\r\nX=from a\r\n"));
    EXPECT_TRUE(strings.boxes.empty());

    struct Case {
        const char* why;
        const char* key;
        const char* text;
    };
    // Worked example for X: the sections taken in case-insensitive order are a, then B, so the X
    // from B comes later and wins. Quit and quit are two keys. The key title misses the terms,
    // gets an empty answer from the string table, and so comes back as itself.
    const Case kCases[] = {
            {"value trimmed at both ends", "Title", "Hello"},
            {"white space of every kind trimmed", "Tabbed", "Text"},
            {"keys are case-sensitive", "Quit", "Leave"},
            {"the other letter case is another key", "quit", "leave quietly"},
            {"an empty text is a text, not a miss", "Empty", ""},
            {"later section in case-insensitive order wins", "X", "from B"},
            {"missing key: the string table", "DIALOG_BUTTON_OK", "OK"},
            {"missing everywhere: the key itself", "NoSuchKey", "NoSuchKey"},
            {"letter case of a key is not folded for the fallback", "title", "title"},
            {"the empty key", "", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(table.Lookup(c.key), c.text);
    }
}

// A terms file without texts is named in the error box; the keys stand for the texts.
TEST(TextTable, WithoutSectionsTheBoxNamesTheFile) {
    struct Case {
        const char* why;
        std::string text;
    };
    const Case kCases[] = {
            {"empty file", ""},
            {"no header line", "Title=Hello\r\n"},
            {"no header line, bare line feeds", "Title=Hello\nOther=1\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        TempDir dir;
        const std::string path = dir.Path("termins.txt");
        // The bytes are written unchanged rather than through WriteIni, which would add CR LF and
        // hide the bare line feed case.
        WriteBytes(path, std::vector<uint8_t>(c.text.begin(), c.text.end()));
        FakeStringTable strings;
        strings.strings["DIALOG_BUTTON_OK"] = "OK";
        TextTable_t table;
        table.SetStringTable(&strings);
        EXPECT_FALSE(table.Load(path));
        // Exactly one box, naming the full path given to Load.
        EXPECT_EQ(strings.boxes, std::vector<std::string>{"No texts in text file " + path});
        EXPECT_EQ(table.Lookup("Title"), "Title");
        EXPECT_EQ(table.Lookup("DIALOG_BUTTON_OK"), "OK");
    }
}

TEST(TextTable, LoadsFromFileAndAMissingFileIsNamedInTheBox) {
    TempDir dir;
    WriteIni(dir.Path("termins.txt"), {"; for translators", "[Menu]", "Play = Play now", "[Dialogs]", "Ok=Fine"});
    FakeStringTable strings;
    TextTable_t table;
    table.SetStringTable(&strings);
    // The spaces around '=' in "Play = Play now" are trimmed from both the key and the value.
    EXPECT_TRUE(table.Load(dir.Path("termins.txt")));
    EXPECT_EQ(table.Lookup("Play"), "Play now");
    EXPECT_EQ(table.Lookup("Ok"), "Fine");
    EXPECT_TRUE(strings.boxes.empty());

    TextTable_t missing;
    missing.SetStringTable(&strings);
    EXPECT_FALSE(missing.Load(dir.Path("no-such-file.txt")));
    EXPECT_EQ(strings.boxes, std::vector<std::string>{"Unable to open text file " + dir.Path("no-such-file.txt")});
    EXPECT_EQ(missing.Lookup("Play"), "Play");

    // Without a string table at all a missing file leaves keys as texts.
    TextTable_t alone;
    // With no string table set there is nowhere to show a box, yet Load still reports failure.
    EXPECT_FALSE(alone.Load(dir.Path("no-such-file.txt")));
    EXPECT_EQ(alone.Lookup("Play"), "Play");
}

TEST(TextTable, InstanceIsCreatedOnFirstUseAndDestroyed) {
    TextTable_t* first = TextTable_t::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TextTable_t::Instance(), first);
    first->Load(ParseTerms("[Main]\r\nKey=Value\r\n"));
    EXPECT_EQ(TextTable_t::Instance()->Lookup("Key"), "Value");
    // Destroy drops the loaded terms, so the next Instance call gives a fresh table in which Key
    // misses and comes back as itself. The closing Destroy leaves no instance for later tests.
    TextTable_t::Destroy();
    EXPECT_EQ(TextTable_t::Instance()->Lookup("Key"), "Key");
    TextTable_t::Destroy();
}

}  // namespace
