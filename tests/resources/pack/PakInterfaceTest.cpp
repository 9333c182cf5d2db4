/*
 * Tests for the pack layer. A pack is built in memory, written to a temporary folder and
 * registered with AddPakFile. Its entries are then read through the free PakF* functions, which
 * use the shared PakInterface: the first one constructed, and while it lives. The tests cover name
 * normalisation, lookup, seeking, byte and line reads, several packs overriding one another,
 * refusal of damaged packs, falling back to the disk, find-file searches, and writing packs from a
 * folder.
 */
#include "resources/pack/PakInterface.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "resources/pack/PakFile.h"
#include "resources/pack/PakWriter.h"
#include "tests/platform/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary folder, so files written by one test are never seen by another.
class PakTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (mDir / name).string(); }
    // Parent folders are created first, so nested names such as "data/a.txt" work; the full path
    // returned is what tests hand to AddPakFile or PakFOpen.
    std::string WriteDisk(const std::string& name, const std::string& bytes) {
        const fs::path path = mDir / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    std::string ReadDisk(const std::string& name) const {
        std::ifstream in(mDir / name, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // A BuildPak failure is recorded as a non-fatal expectation, so the test goes on and the bytes
    // are written to disk anyway.
    std::string WritePak(const std::string& name, const std::vector<PakWriterEntry>& entries) {
        std::string bytes;
        EXPECT_TRUE(BuildPak(entries, bytes));
        return WriteDisk(name, bytes);
    }
    // Reads a whole handle with PakFRead.
    static std::string ReadAll(PakFileHandle* file) {
        std::string out;
        // Seven is an odd chunk size, so reads end short of the entry's end. For a ten-byte entry
        // the loop gets 7, then 3, then 0 and stops.
        char chunk[7];
        int got;
        while ((got = PakFRead(chunk, 1, sizeof chunk, file)) > 0) out.append(chunk, static_cast<size_t>(got));
        return out;
    }
    // Opens, reads whole, closes; "<null>" when it cannot be opened.
    static std::string Contents(const std::string& name, const char* mode = "rb") {
        PakFileHandle* file = PakFOpen(name.c_str(), mode);
        if (file == nullptr) return "<null>";
        std::string out = ReadAll(file);
        PakFClose(file);
        return out;
    }

    velmtest::TempDir mTemp;
    // This member is initialised from mTemp, so it must stay declared after mTemp.
    fs::path mDir{mTemp.Path()};
};

// Keys are upper-cased and use backslashes. Runs of separators collapse, and ".." removes the
// element before it. For example, "X\A\..\B" drops "A" and gives "X\B". Dots that are not whole
// elements are kept as they are.
TEST(PakPathTest, NormalizeRows) {
    struct Case {
        const char* why;
        const char* name;
        const char* key;
    };
    const Case cases[] = {
            {"slashes and case", "ui/pauseDialog.txt", "UI\\PAUSEDIALOG.TXT"},
            {"run of separators", "a//b\\/c", "A\\B\\C"},
            {"parent element", "A\\..\\B", "B"},
            {"nested parent element", "X\\A\\..\\B", "X\\B"},
            {"leading separator stays", "\\A\\..\\B", "\\B"},
            {"dot element kept", "./a.png", ".\\A.PNG"},
            {"'..' at the start copied", "../a", "..\\A"},
            {"'..' after a character copied", "a..b", "A..B"},
            {"parent past the top", "a/../../b", "B"},
            {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(NormalizePakPath(c.name), c.key);
    }
    // An absolute name inside the current folder becomes relative.
    const std::string inside = fs::current_path().string() + "/Data/x.txt";
    EXPECT_EQ(NormalizePakPath(inside), "DATA\\X.TXT");
}

TEST_F(PakTest, LookupAcrossCaseAndSeparators) {
    PakInterface pack;
    ASSERT_TRUE(pack.AddPakFile(WritePak(
            "main.pak",
            {{"UI\\pauseDialog.txt", "pause", 0}, {"ui\\BOARD.TXT", "board", 0}, {"odd/name.txt", "never found", 0}})));
    // Constructing `pack` made it the shared interface, which is why the free functions used by
    // Contents find its entries.
    EXPECT_EQ(GetSharedPakInterface(), &pack);
    struct Case {
        const char* name;
        const char* mode;
        const char* expected;
    };
    const Case cases[] = {
            {"UI/pauseDialog.txt", "rb", "pause"},
            {"ui\\PAUSEDIALOG.TXT", "r", "pause"},
            {"Ui//PauseDialog.txt", "RB", "pause"},
            {"ui/sub/../pausedialog.txt", "rt", "pause"},
            {"ui/board.txt", "rb", "board"},
            // Stored names not in normalised form are never found.
            {"odd/name.txt", "rb", "<null>"},
            {"missing.txt", "rb", "<null>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.mode);
        EXPECT_EQ(Contents(c.name, c.mode), c.expected);
    }
    EXPECT_EQ(pack.GetEntryCount(), 4);  // three entries and the pack itself
}

// Only plain read modes consult the pack. An update mode such as "r+b" and a write mode such as
// "w" go straight to the disk.
TEST_F(PakTest, ModesOtherThanReadGoToDisk) {
    const std::string name = Path("data/a.txt");
    WriteDisk("data/a.txt", "disk");
    PakInterface pack;
    // The entry is stored under the same normalised key that PakFOpen computes from the absolute
    // query, so the two match.
    ASSERT_TRUE(pack.AddPakFile(WritePak("main.pak", {{NormalizePakPath(name), "pack", 0}})));
    EXPECT_EQ(Contents(name, "rb"), "pack");  // present in both: the pack serves it
    EXPECT_EQ(Contents(name, "r+b"), "disk");

    const std::string created = Path("data/new.txt");
    PakFileHandle* out = PakFOpen(created.c_str(), "w");
    ASSERT_NE(out, nullptr);
    // A null record marks a handle served by the disk rather than by a pack entry.
    EXPECT_EQ(out->record, nullptr);
    EXPECT_EQ(PakFClose(out), 0);
    EXPECT_TRUE(fs::exists(created));
    EXPECT_EQ(PakFOpen(Path("nowhere/x.txt").c_str(), "rb"), nullptr);
}

TEST_F(PakTest, SeeksClampAndShortReads) {
    PakInterface pack;
    ASSERT_TRUE(pack.AddPakFile(WritePak("main.pak", {{"pad.bin", "xyz", 0}, {"e.bin", "0123456789", 0}})));
    PakFileHandle* file = PakFOpen("e.bin", "rb");
    ASSERT_NE(file, nullptr);
    struct Case {
        const char* why;
        long offset;
        int origin;
        long expected;
    };
    // The rows run in order, each starting where the previous one left off. "Forward from current"
    // starts at 6 and moves to 8, and "back from current" moves from 8 to 5. Positions clamp to
    // 0..10: -50 from the start gives 0, and 5 past the end gives 10. An unknown origin still
    // returns 0 but leaves the position at 10.
    const Case cases[] = {
            {"end", 0, SEEK_END, 10},
            {"end minus 4", -4, SEEK_END, 6},
            {"forward from current", 2, SEEK_CUR, 8},
            {"back from current", -3, SEEK_CUR, 5},
            {"before the start", -50, SEEK_SET, 0},
            {"beyond the end", 50, SEEK_SET, 10},
            {"beyond the end from the end", 5, SEEK_END, 10},
            {"unknown origin leaves it", 3, 7, 10},
            {"start", 3, SEEK_SET, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(PakFSeek(file, c.offset, c.origin), 0);
        EXPECT_EQ(PakFTell(file), c.expected);
    }
    PakFSeek(file, 4, SEEK_SET);
    char buffer[40] = {};
    // With 6 bytes left and 4-byte elements, the count returned is one whole element. Yet all six
    // bytes are copied and the position moves to the end.
    EXPECT_EQ(PakFRead(buffer, 4, 10, file), 1);  // 6 bytes left: one whole element
    EXPECT_EQ(std::string(buffer, 6), "456789");
    EXPECT_EQ(PakFTell(file), 10);
    EXPECT_NE(pack.FEof(file), 0);
    EXPECT_EQ(PakFRead(buffer, 1, 5, file), 0);
    // An element size of zero reads nothing and returns 0.
    EXPECT_EQ(PakFRead(buffer, 0, 5, file), 0);
    PakFClose(file);
}

TEST_F(PakTest, GetCSkipsCarriageReturnsAndUnGetC) {
    PakInterface pack;
    ASSERT_TRUE(pack.AddPakFile(WritePak("main.pak", {{"t.txt", "a\r\nb", 0}, {"z.txt", "xy", 0}})));
    PakFileHandle* file = PakFOpen("t.txt", "rb");
    ASSERT_NE(file, nullptr);
    // A pack entry drops '\r' in FGetC even when opened in "rb", so "a\r\nb" reads as a, \n, b.
    EXPECT_EQ(PakFGetC(file), 'a');
    EXPECT_EQ(PakFGetC(file), '\n');
    EXPECT_EQ(PakFGetC(file), 'b');
    EXPECT_EQ(PakFGetC(file), -1);
    // Putting back the end-of-file value changes nothing: the last byte is
    // not read twice.
    EXPECT_EQ(PakUnGetC(-1, file), -1);
    EXPECT_EQ(PakFGetC(file), -1);
    // Another character steps back one byte; the stored byte is read again.
    EXPECT_EQ(PakUnGetC('Q', file), 'Q');
    EXPECT_EQ(PakFGetC(file), 'b');
    PakFClose(file);

    file = PakFOpen("z.txt", "rb");
    // At position 0 there is nothing to step back over. The position stays 0, and the next read
    // returns the stored first byte.
    EXPECT_EQ(PakUnGetC('x', file), 'x');  // at the start: stays at 0
    EXPECT_EQ(PakFTell(file), 0);
    EXPECT_EQ(PakFGetC(file), 'x');
    PakFClose(file);
}

// FGetS copies at most n-1 bytes and terminates them. A size of 4 gives "abc". A call stops after
// a newline. At the end it returns null and leaves the buffer untouched. The '\r' before a newline
// is dropped, and a last line without a newline is returned whole, with end of file set.
TEST_F(PakTest, FGetSLines) {
    PakInterface pack;
    ASSERT_TRUE(pack.AddPakFile(WritePak("main.pak", {{"l.txt", "abcdef\n", 0}, {"c.txt", "x\r\ny", 0}})));
    PakFileHandle* file = pack.FOpen("l.txt", "rb");
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    ASSERT_EQ(pack.FGetS(buffer, 4, file), buffer);
    EXPECT_STREQ(buffer, "abc");
    ASSERT_EQ(pack.FGetS(buffer, 8, file), buffer);
    EXPECT_STREQ(buffer, "def\n");
    EXPECT_EQ(pack.FGetS(buffer, 8, file), nullptr);
    EXPECT_STREQ(buffer, "def\n");
    pack.FClose(file);

    file = pack.FOpen("c.txt", "rb");
    ASSERT_NE(pack.FGetS(buffer, 16, file), nullptr);
    EXPECT_STREQ(buffer, "x\n");
    ASSERT_NE(pack.FGetS(buffer, 16, file), nullptr);
    EXPECT_STREQ(buffer, "y");
    EXPECT_NE(pack.FEof(file), 0);
    pack.FClose(file);
}

// The later pack wins for a shared key. Within one pack a later duplicate wins too, so "third"
// beats "second". Entries found only in the earlier pack stay reachable.
TEST_F(PakTest, LastPackWins) {
    PakInterface pack;
    ASSERT_TRUE(pack.AddPakFile(WritePak("one.pak", {{"same.txt", "first", 0}, {"only1.txt", "1", 0}})));
    ASSERT_TRUE(pack.AddPakFile(WritePak("two.pak", {{"SAME.TXT", "second", 0}, {"same.txt", "third", 0}})));
    EXPECT_EQ(Contents("same.txt"), "third");
    EXPECT_EQ(Contents("only1.txt"), "1");
    // FindRecord answers with the stored spelling of the winning entry, not the key.
    EXPECT_EQ(pack.FindRecord("SAME.TXT")->name, "same.txt");
}

// Every fault here must reject the whole pack: no entries are added, and reads fall through to the
// disk file. The magic and version rows flip one bit of byte 0 or byte 4 of a good pack. The
// unscrambled text row is not passed through the key.
TEST_F(PakTest, BrokenPacksAreRefusedWhole) {
    std::string good;
    ASSERT_TRUE(BuildPak({{"a.txt", "alpha", 0}, {"b.txt", "beta", 0}}, good));
    WriteDisk("a.txt", "from disk");
    struct Case {
        const char* why;
        std::string bytes;
    };
    std::vector<Case> cases = {
            {"empty file", ""},
            {"wrong magic", std::string(1, static_cast<char>(good[0] ^ 1)) + good.substr(1)},
            {"wrong version", good.substr(0, 4) + std::string(1, static_cast<char>(good[4] ^ 1)) + good.substr(5)},
            {"plain unscrambled bytes", "[Main]\r\nA=1\r\n"},
    };
    // Every shorter prefix of a good pack is truncated somewhere.
    for (size_t n = 1; n < good.size(); ++n) cases.push_back({"truncated", good.substr(0, n)});
    // Every prefix from one byte up to one short of the full pack is tried, so truncation at any
    // point must be refused without leaving partial entries.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.why) + " length " + std::to_string(c.bytes.size()));
        PakInterface pack;
        EXPECT_FALSE(pack.AddPakFile(WriteDisk("bad.pak", c.bytes)));
        EXPECT_EQ(pack.GetEntryCount(), 0);
        EXPECT_EQ(Contents(Path("a.txt")), "from disk");
    }
    PakInterface pack;
    // A missing pack is refused, and the same object still accepts a good pack afterwards.
    EXPECT_FALSE(pack.AddPakFile(Path("absent.pak")));
    EXPECT_TRUE(pack.AddPakFile(WriteDisk("good.pak", good)));
    EXPECT_EQ(Contents("a.txt"), "alpha");
}

TEST_F(PakTest, EntryPastTheEndIsRefused) {
    // A directory claiming more content than the file holds.
    std::string bytes;
    ASSERT_TRUE(BuildPak({{"a.txt", "alpha", 0}}, bytes));
    std::string plain = bytes;
    // The pack bytes are scrambled with kPakKey, so they are unscrambled, patched, then scrambled
    // again with the same XOR.
    for (char& c : plain) c = static_cast<char>(c ^ kPakKey);
    // Following the layout described in a later test (an 8-byte header, a flag byte, a name-length
    // byte), the size field of "a.txt" sits after the 5-byte name. Setting it to 100 claims far
    // more content than the 5 bytes that follow.
    const size_t sizeField = 8 + 2 + 5;
    plain[sizeField] = 100;
    for (char& c : plain) c = static_cast<char>(c ^ kPakKey);
    PakInterface pack;
    EXPECT_FALSE(pack.AddPakFile(WriteDisk("bad.pak", plain)));
}

// With no live PakInterface, every free function falls back to the standard library.
TEST_F(PakTest, NoPackObjectMeansStandardLibrary) {
    ASSERT_EQ(GetSharedPakInterface(), nullptr);
    const std::string name = WriteDisk("text.txt", "a\r\nb");
    EXPECT_EQ(Contents(name, "rb"), "a\r\nb");
    EXPECT_EQ(Contents(name, "r"), "a\nb");  // text reads drop CR like a pack entry's FGetC
    PakFileHandle* file = PakFOpen(name.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->record, nullptr);
    EXPECT_EQ(PakFSeek(file, 0, SEEK_END), 0);
    EXPECT_EQ(PakFTell(file), 4);
    EXPECT_EQ(PakFSeek(file, 3, SEEK_SET), 0);
    EXPECT_EQ(PakFGetC(file), 'b');
    EXPECT_EQ(PakFGetC(file), -1);
    // Unlike a pack handle, the standard library pushes back the given character itself, so 'z' is
    // read next.
    EXPECT_EQ(PakUnGetC('z', file), 'z');
    EXPECT_EQ(PakFGetC(file), 'z');
    EXPECT_EQ(PakFClose(file), 0);
    EXPECT_EQ(PakFOpen(Path("absent").c_str(), "rb"), nullptr);
}

// The second object does not take the cell from the first. Once both are destroyed at the end of
// the block, the cell is null again.
TEST_F(PakTest, DestroyedPackLeavesTheSharedCell) {
    {
        PakInterface first;
        PakInterface second;
        EXPECT_EQ(GetSharedPakInterface(), &first);
    }
    EXPECT_EQ(GetSharedPakInterface(), nullptr);
}

// A do-while is used because FindFirstFile already filled `result` with the first match. Each
// search must end with a FindClose that succeeds.
std::vector<std::string> FindAll(PakInterface& pack, const char* pattern, std::vector<uint32_t>* attributes = nullptr) {
    std::vector<std::string> names;
    PakFindResult result;
    PakFindData* find = pack.FindFirstFile(pattern, &result);
    if (find == nullptr) return names;
    do {
        names.push_back(result.fileName);
        if (attributes != nullptr) attributes->push_back(result.attributes);
    } while (pack.FindNextFile(find, &result));
    EXPECT_TRUE(pack.FindClose(find));
    return names;
}

TEST_F(PakTest, FindFilesInPackThenOnDisk) {
    PakInterface pack;
    ASSERT_TRUE(pack.AddPakFile(WritePak("main.pak", {{"images\\a.png", "1", 77},
                                                      {"Images\\Sub\\b.PNG", "22", 0},
                                                      {"images\\c.jpg", "333", 0},
                                                      {"other\\d.png", "4", 0}})));
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    };
    const Case cases[] = {
            {"images/*.png", {"a.png", "b.PNG"}},
            {"IMAGES\\*", {"a.png", "c.jpg", "b.PNG"}},
            {"images\\*.*", {"a.png", "c.jpg", "b.PNG"}},
            {"images\\a.png", {}},  // no '*': no pack match and nothing on the disk
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(FindAll(pack, c.pattern), c.names);
    }
    std::vector<uint32_t> attributes;
    FindAll(pack, "images\\*", &attributes);
    EXPECT_EQ(attributes, (std::vector<uint32_t>{0, 0, 0}));
    attributes.clear();
    // The matched ending "\B.PNG" holds a separator: reported as a folder.
    FindAll(pack, "images\\*\\b.png", &attributes);
    EXPECT_EQ(attributes, (std::vector<uint32_t>{PakFindResult::kDirectory}));

    PakFindResult result;
    PakFindData* find = pack.FindFirstFile("images\\*.png", &result);
    ASSERT_NE(find, nullptr);
    // The first match is "a.png". Its time comes from the entry's third value (77), and its size
    // is its one-byte content.
    EXPECT_EQ(result.time, 77u);
    EXPECT_EQ(result.size, 1u);
    pack.FindClose(find);

    // Disk matches follow the pack's.
    WriteDisk("disk/one.png", "abc");
    WriteDisk("disk/two.txt", "x");
    fs::create_directories(mDir / "disk/folder.png");
    const std::string pattern = Path("disk") + "/*.PNG";
    attributes.clear();
    EXPECT_EQ(FindAll(pack, pattern.c_str(), &attributes), (std::vector<std::string>{"folder.png", "one.png"}));
    EXPECT_EQ(attributes, (std::vector<uint32_t>{PakFindResult::kDirectory, 0}));
    // With no pack match and no disk folder to search, FindFirstFile returns null.
    EXPECT_EQ(pack.FindFirstFile(Path("nothing/*.png").c_str(), &result), nullptr);
}

// The names a search reports from the packs, before it turns to the disk.
std::vector<std::string> PackMatches(PakInterface& pack, const char* pattern) {
    std::vector<std::string> names;
    PakFindResult result;
    PakFindData* find = pack.FindFirstFile(pattern, &result);
    if (find == nullptr) return names;
    bool more = !find->onDisk;
    while (more) {
        names.push_back(result.fileName);
        more = pack.FindNextFile(find, &result) && !find->onDisk;
    }
    pack.FindClose(find);
    return names;
}

// A pack whose directory holds an entry with an empty name (the pack tool
// never writes one; a damaged or forged pack can): a search reports it once
// and goes on to the next entry instead of starting over for ever.
TEST_F(PakTest, FindStepsPastAnEmptyName) {
    // Found by the pack fuzz target: an entry named by nine odd bytes, one with
    // an empty name, both empty, and nothing else.
    const std::string forged(
            "\x5d\xd7\x5d\x27\x9d\x9d\x9d\x9d\x9d\x94\xf8\x9d\x9d\x94\x5d\xd7\x5d\x27"
            "\x9d\x9d\x9d\x9d\x9d\x94\xf8\x9d\x9d\x9d\x15\x9d\x94\xf8\x9d\x9d\x9d\x9d"
            "\x9d\x94\xf8\x9d\x9d\x94\x5d\xd7\x5d\x27\x9d\x9d\x9d\x9d\x40\x9c\x1d\x3b",
            54);
    {
        PakInterface pack;
        ASSERT_TRUE(pack.AddPakFile(WriteDisk("forged.pak", forged)));
        ASSERT_EQ(pack.GetEntryCount(), 3);  // the two entries and the pack file itself
        const std::vector<std::string> names = PackMatches(pack, "*");
        // Exactly three results before the search ends shows it moves on past the empty name
        // instead of starting over.
        ASSERT_EQ(names.size(), 3u);
        EXPECT_EQ(names[0], "");
    }

    // A pack of our own with its first name cut to nothing (the shared pack
    // now): the other entry is still found and read.
    std::string plain;
    ASSERT_TRUE(BuildPak({{"x", "1", 0}, {"y.txt", "2", 0}}, plain));
    // Unscrambles the pack. It keeps the bytes up to the first entry's name length, writes a zero
    // length, then drops the old length byte and the one-character name "x". Finally it scrambles
    // the result again.
    for (char& c : plain) c = static_cast<char>(c ^ kPakKey);
    const size_t nameLength = 8 + 1;  // the first entry's, behind header and flags
    plain = plain.substr(0, nameLength) + std::string(1, '\0') + plain.substr(nameLength + 2);
    for (char& c : plain) c = static_cast<char>(c ^ kPakKey);
    PakInterface patched;
    ASSERT_TRUE(patched.AddPakFile(WriteDisk("empty-name.pak", plain)));
    // The entry with the cut name still occupies a slot, since "*" reports three results, but only
    // "y.txt" matches "*.txt".
    EXPECT_EQ(PackMatches(patched, "*.txt"), (std::vector<std::string>{"y.txt"}));
    EXPECT_EQ(PackMatches(patched, "*").size(), 3u);
    EXPECT_EQ(Contents("y.txt"), "2");
}

// WritePakFromFolder stores names relative to the folder, with backslashes and their original
// case, so a lookup finds "UI\board.txt" under any spelling. A missing folder fails and fills
// `error`.
TEST_F(PakTest, WriterPacksAFolder) {
    WriteDisk("content/UI/board.txt", "[Board]\r\n");
    WriteDisk("content/main.txt", "m");
    std::string error;
    ASSERT_TRUE(WritePakFromFolder(Path("content"), Path("out.pak"), &error)) << error;
    PakInterface pack;
    ASSERT_TRUE(pack.AddPakFile(Path("out.pak")));
    EXPECT_EQ(Contents("ui/board.txt"), "[Board]\r\n");
    EXPECT_EQ(Contents("MAIN.TXT"), "m");
    EXPECT_EQ(pack.FindRecord("UI\\BOARD.TXT")->name, "UI\\board.txt");
    EXPECT_FALSE(WritePakFromFolder(Path("absent"), Path("x.pak"), &error));
    EXPECT_FALSE(error.empty());

    struct Case {
        const char* path;
        const char* name;
    };
    // PakEntryName drops "." elements and a leading slash, collapses runs of slashes and switches
    // to backslashes.
    const Case names[] = {{"a/b.txt", "a\\b.txt"}, {"./a//b", "a\\b"}, {"/x/./y", "x\\y"}, {"", ""}};
    for (const Case& c : names) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(PakEntryName(c.path), c.name);
    }
    std::string bytes;
    // BuildPak refuses a 256-character name and an empty one, reporting each through `error`.
    EXPECT_FALSE(BuildPak({{std::string(256, 'n'), "", 0}}, bytes, &error));
    EXPECT_FALSE(BuildPak({{"", "", 0}}, bytes, &error));
}

}  // namespace
