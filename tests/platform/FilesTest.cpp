/*
 * Tests the platform file layer. Paths with backslashes or letters in any case resolve to the
 * entries that exist on disk. Text modes drop carriage returns, while binary reads keep the raw
 * bytes. WriteFileAtomic replaces a file whole through a temporary file and leaves the old file in
 * place when it fails or its process dies, and RemoveStaleTemporaryFiles clears the temporary
 * files of dead processes. The small helpers write, read and list through the same layer, so every
 * check goes through its path mapping.
 */
#include "platform/Files.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/platform/TempDir.h"

namespace {

// In a void helper, ASSERT_TRUE only returns from the helper; the calling test records the failure
// and keeps running.
void Put(const std::string& path, const std::string& text) {
    ASSERT_TRUE(plat::WriteFileAtomic(path, text.data(), text.size()));
}

std::string Get(const std::string& path) {
    std::vector<uint8_t> bytes;
    // A read failure becomes a marker string, so EXPECT_EQ prints a readable mismatch.
    if (!plat::ReadFile(path, bytes)) return "<unreadable>";
    return std::string(bytes.begin(), bytes.end());
}

std::string ReadAllText(FILE* f) {
    std::string text;
    char buf[777];  // odd size so that CR runs straddle reads
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    return text;
}

// A failed listing is recorded as a non-fatal failure and gives an empty list. Folders get a
// trailing "/" so that they can be told apart from files.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<plat::DirEntry> entries;
    EXPECT_TRUE(plat::ListDirectory(folder, entries));
    std::vector<std::string> names;
    for (const plat::DirEntry& e : entries) names.push_back(e.name + (e.isDirectory ? "/" : ""));
    return names;
}

}  // namespace

// The entries are made as Data/Images/Tile.PNG. Each lookup below names them in other cases or
// with backslashes and must land on that spelling.
TEST(FilesTest, BackslashesAndCaseAreMappedToExistingEntries) {
    velmtest::TempDir dir;
    ASSERT_TRUE(plat::MakeDirectory(dir / "Data"));
    ASSERT_TRUE(plat::MakeDirectory(dir / "Data/Images"));
    Put(dir / "Data/Images/Tile.PNG", "png");

    struct Case {
        const char* why;
        std::string asked;
        std::string native;
    };
    // clang-format off
    const Case cases[] = {
            {"exact path unchanged", dir / "Data/Images/Tile.PNG", dir / "Data/Images/Tile.PNG"},
            {"backslashes", dir / "Data\\Images\\Tile.PNG", dir / "Data/Images/Tile.PNG"},
            {"every component in another case", dir / "data\\IMAGES\\tile.png", dir / "Data/Images/Tile.PNG"},
            {"missing leaf keeps its case under a mapped folder", dir / "data/images/New.txt", dir / "Data/Images/New.txt"},
            {"nothing below a missing folder is looked up", dir / "none/images/x", dir / "none/images/x"},
            {"trailing separator kept", dir / "DATA\\images\\", dir / "Data/Images/"},
            {"dot components", dir / "data/./images/../Images/TILE.png", dir / "Data/./Images/../Images/Tile.PNG"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The cases show that mapping stops at the first component that is missing: under a mapped
        // folder a new leaf keeps its own case, and below a missing folder nothing changes.
        EXPECT_EQ(plat::NativePath(c.asked), c.native);
    }
    // Get, FileExists and IsDirectory take the unmapped path as it is, so they go through the same
    // mapping as NativePath.
    EXPECT_EQ(Get(dir / "DATA\\IMAGES\\TILE.PNG"), "png");
    EXPECT_TRUE(plat::FileExists(dir / "data\\images"));
    EXPECT_TRUE(plat::IsDirectory(dir / "data\\images"));
    EXPECT_FALSE(plat::IsDirectory(dir / "data\\images\\tile.png"));
}

TEST(FilesTest, LaterLookupsSeeNewFiles) {
    velmtest::TempDir dir;
    // The first lookup lists the folder while the file is still missing.
    EXPECT_FALSE(plat::FileExists(dir / "SCORES.DAT"));
    Put(dir / "Scores.dat", "x");
    // The file was missing at the first lookup, yet the next lookup must find it.
    EXPECT_TRUE(plat::FileExists(dir / "SCORES.DAT"));
    // Removal also works through a name in another case.
    ASSERT_TRUE(plat::RemoveFile(dir / "scores.DAT"));
    EXPECT_FALSE(plat::FileExists(dir / "SCORES.DAT"));

    FILE* f = plat::OpenFile(dir / "Log.txt", "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // A file made with OpenFile in mode "w" is found later under an upper-case name.
    EXPECT_EQ(plat::NativePath(dir / "LOG.TXT"), dir / "Log.txt");

    // Made behind the layer's back (another process, or the runtime directly) right
    // after the folder was listed.
    EXPECT_FALSE(plat::FileExists(dir / "OUTSIDE.DAT"));
    std::ofstream(dir / "Outside.dat") << "x";
    // The file is written with std::ofstream, not through plat, and a later lookup must still see
    // it.
    EXPECT_TRUE(plat::FileExists(dir / "OUTSIDE.DAT"));
}

// In "r" and "rt" mode every CR is dropped, even one not followed by LF; for example "\ra\rb\r"
// reads as "ab". In "rb" mode the bytes come back unchanged.
TEST(FilesTest, TextReadsDropEveryCarriageReturn) {
    velmtest::TempDir dir;
    struct Case {
        const char* why;
        std::string raw;
        std::string text;
    };
    const Case cases[] = {
            {"CRLF lines", "a\r\nb\r\n", "a\nb\n"},
            {"lone CRs dropped too", "\ra\rb\r", "ab"},
            {"LF only unchanged", "x\ny\n", "x\ny\n"},
            {"a long run of CRs is not end of file", std::string(10000, '\r') + "tail", "tail"},
            {"empty file", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case rewrites the same file. The text reads open it as T.TXT, so they also go
        // through the case mapping.
        Put(dir / "t.txt", c.raw);
        for (const char* mode : {"r", "rt"}) {
            FILE* f = plat::OpenFile(dir / "T.TXT", mode);
            ASSERT_NE(f, nullptr);
            // 10000 CRs fill many 777-byte reads that yield no characters at all; the expected
            // "tail" shows that such a read must not end the file early.
            EXPECT_EQ(ReadAllText(f), c.text);
            std::fclose(f);
        }
        FILE* b = plat::OpenFile(dir / "t.txt", "rb");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(ReadAllText(b), c.raw);
        std::fclose(b);
    }
}

// fgets and rewind work on the filtered text, so the lines end in a bare "\n".
TEST(FilesTest, TextReadsWorkWithLineFunctionsAndRewind) {
    velmtest::TempDir dir;
    Put(dir / "lines.txt", "first\r\nsecond\r\n");
    FILE* f = plat::OpenFile(dir / "lines.txt", "rt");
    ASSERT_NE(f, nullptr);
    char line[64];
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "first\n");
    std::rewind(f);
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "first\n");
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "second\n");
    EXPECT_EQ(std::fgets(line, sizeof line, f), nullptr);
    // Offsets are raw file offsets, as in the Windows runtime's text mode.
    ASSERT_EQ(std::fseek(f, 0, SEEK_END), 0);
    // 15 is the raw length of "first\r\nsecond\r\n" (5+2+6+2), not the 13 characters that a text
    // read returns.
    EXPECT_EQ(std::ftell(f), 15);
    std::fclose(f);
    EXPECT_EQ(plat::OpenFile(dir / "missing.txt", "r"), nullptr);
}

TEST(FilesTest, FoldersCannotBeOpenedAsFiles) {
    velmtest::TempDir dir;
    // A folder is refused in every read mode, including the binary and update modes.
    for (const char* mode : {"r", "rb", "r+b"}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(plat::OpenFile(dir.Path(), mode), nullptr);
    }
}

TEST(FilesTest, AtomicWriteIntoAReadOnlyFolderFails) {
    velmtest::TempDir dir;
    ASSERT_TRUE(plat::MakeDirectory(dir / "locked"));
    Put(dir / "locked/p.dat", "old");
    // The folder gets read and search rights only, so new files cannot be made in it.
    std::filesystem::permissions(dir / "locked",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    std::ofstream probe(dir / "locked/probe");
    // The probe opened anyway, so the process ignores folder permissions. Write rights are
    // restored before skipping so that TempDir can remove the folder.
    if (probe) {
        std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_all);
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    }
    std::string error;
    EXPECT_FALSE(plat::WriteFileAtomic(dir / "locked/p.dat", "new", 3, &error));
    // The error text names the file it failed on.
    EXPECT_NE(error.find("p.dat"), std::string::npos);
    // Rights are restored before reading back so that cleanup works even if a check fails; the old
    // file is unchanged.
    std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_all);
    EXPECT_EQ(Get(dir / "locked/p.dat"), "old");
}

TEST(FilesTest, AtomicWriteReplacesWholeFileAndKeepsPermissions) {
    velmtest::TempDir dir;
    Put(dir / "p.dat", "old contents that are longer");
    ASSERT_TRUE(plat::GrantAllUsersAccess(dir / "p.dat"));
    // P.DAT maps to p.dat. A size of 3 shows that no tail of the longer old contents is left over.
    Put(dir / "P.DAT", "new");
    EXPECT_EQ(Get(dir / "p.dat"), "new");
    EXPECT_EQ(plat::FileSize(dir / "p.dat"), 3);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"p.dat"});  // no temporary left
    // The others-write bit from GrantAllUsersAccess survives the replacement.
    EXPECT_EQ(std::filesystem::status(dir / "p.dat").permissions() & std::filesystem::perms::others_write,
              std::filesystem::perms::others_write);
    Put(dir / "empty", "");
    EXPECT_EQ(plat::FileSize(dir / "empty"), 0);
}

TEST(FilesTest, AtomicWriteFailuresAreReportedAndChangeNothing) {
    velmtest::TempDir dir;
    ASSERT_TRUE(plat::MakeDirectory(dir / "folder"));
    struct Case {
        const char* why;
        std::string path;
    };
    const Case cases[] = {
            {"missing folder", dir / "no/such/folder/f.dat"},
            {"target is a folder", dir / "folder"},
            {"empty name", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::string error;
        EXPECT_FALSE(plat::WriteFileAtomic(c.path, "abc", 3, &error));
        EXPECT_FALSE(error.empty());
    }
    // None of the failed writes left a temporary file or any other new entry.
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"folder/"});
}

TEST(FilesTest, FailedWriteLeavesThePreviousFileIntact) {
    velmtest::TempDir dir;
    Put(dir / "profile.dat", "version one");
    // A hook that returns false makes the write fail partway through.
    plat::SetAtomicWriteFaultForTests([] { return false; });
    std::string error;
    std::string big(100000, 'x');
    bool ok = plat::WriteFileAtomic(dir / "profile.dat", big.data(), big.size(), &error);
    // The hook is cleared before any check, so later writes in this process are not affected.
    plat::SetAtomicWriteFaultForTests(nullptr);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("profile.dat"), std::string::npos);
    EXPECT_EQ(Get(dir / "profile.dat"), "version one");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"profile.dat"});
}

namespace {

// A child process that ends in the middle of writing the file, after its temporary file is
// written and before it takes the file's place.
void KillMidWrite(const std::string& path) {
    std::string big(100000, 'y');
    // EXPECT_EXIT runs the block in a child process, so the hook is set only there. Exit code 9
    // shows that the child ended inside the hook.
    EXPECT_EXIT(
            {
                plat::SetAtomicWriteFaultForTests([]() -> bool { std::_Exit(9); });
                plat::WriteFileAtomic(path, big.data(), big.size());
            },
            ::testing::ExitedWithCode(9), "");
}

}  // namespace

TEST(FilesTest, ProcessKilledMidWriteLeavesThePreviousFileIntact) {
    velmtest::TempDir dir;
    Put(dir / "scores.dat", "version one");
    // The child died, and the file still holds the contents it had before.
    KillMidWrite(dir / "scores.dat");
    EXPECT_EQ(Get(dir / "scores.dat"), "version one");
    // The next write succeeds despite the temporary file the dead process left behind.
    Put(dir / "scores.dat", "version two");
    EXPECT_EQ(Get(dir / "scores.dat"), "version two");
}

// A write cut short by the end of its process leaves its temporary file behind; the next start
// removes those of processes that are gone, never one of a live process, and nothing else.
TEST(FilesTest, TemporaryFilesOfGoneProcessesAreRemovedAndTheRestKept) {
    // The one real leftover is removed, along with a second name that carries the same dead
    // process's number; every other look-alike name and the folder stay.
    velmtest::TempDir dir;
    Put(dir / "scores.dat", "version one");
    KillMidWrite(dir / "scores.dat");
    std::string leftover;
    for (const std::string& name : Names(dir.Path())) {
        if (name.rfind("scores.dat.tmp", 0) == 0) leftover = name;
    }
    ASSERT_FALSE(leftover.empty()) << "the cut write left no temporary file";
    // The dead process's number is the text between ".tmp" and the first '_'. For example,
    // "scores.dat.tmp4242_0" gives ".tmp" at 10 and '_' at 18, so the substring starts at 14 with
    // length 4 and gives "4242".
    const std::string gone = leftover.substr(leftover.find(".tmp") + 4, leftover.find('_') - leftover.find(".tmp") - 4);
    const std::string live = std::to_string(getpid());

    struct Entry {
        std::string name;
        bool folder;
        bool removed;
    };
    const Entry kEntries[] = {
            {"users.dat.tmp" + gone + "_3", false, true},   // another file of the gone process
            {"users.dat.tmp" + live + "_0", false, false},  // this process still runs
            {"Bob.dat.tmp1_0", false, false},               // process 1 always runs
            {"users.dat.tmp" + gone, false, false},         // not the temporary files' name
            {"users.dat.tmp" + gone + "_", false, false},
            {"users.dat.tmp" + gone + "_x", false, false},
            {"users.dat.tmpx_1", false, false},
            {".tmp" + gone + "_1", false, false},
            {"notes.tmp", false, false},
            {"users.dat", false, false},
            {"old.tmp" + gone + "_1", true, false},  // a folder is never removed
    };
    for (const Entry& e : kEntries) {
        if (e.folder) {
            ASSERT_TRUE(plat::MakeDirectory(dir / e.name));
        } else {
            Put(dir / e.name, "kept");
        }
    }
    // 2 counts the cut write's own leftover plus "users.dat.tmp<gone>_3".
    EXPECT_EQ(plat::RemoveStaleTemporaryFiles(dir.Path()), 2);

    // The leftover is gone and scores.dat stays. Both lists are sorted, so the check does not
    // depend on listing order.
    std::vector<std::string> expected = {"scores.dat"};
    for (const Entry& e : kEntries) {
        if (!e.removed) expected.push_back(e.name + (e.folder ? "/" : ""));
    }
    std::vector<std::string> names = Names(dir.Path());
    std::sort(expected.begin(), expected.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(Get(dir / "scores.dat"), "version one");
    // The temporary file of a live process keeps its contents.
    EXPECT_EQ(Get(dir / ("users.dat.tmp" + live + "_0")), "kept");
    // A folder that is not there removes nothing.
    EXPECT_EQ(plat::RemoveStaleTemporaryFiles(dir / "missing"), 0);
}

TEST(FilesTest, FoldersAreCreatedListedAndRemoved) {
    velmtest::TempDir dir;
    EXPECT_TRUE(plat::MakeDirectory(dir / "a"));
    // Asking for a folder that exists under another case succeeds. It fails when the parent is
    // missing or when a file already has the name.
    EXPECT_TRUE(plat::MakeDirectory(dir / "A"));  // already there, in another case
    EXPECT_FALSE(plat::MakeDirectory(dir / "x/y"));
    Put(dir / "b.txt", "b");
    Put(dir / "a/c.txt", "c");
    EXPECT_FALSE(plat::MakeDirectory(dir / "b.txt"));
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"a/", "b.txt"}));
    std::vector<plat::DirEntry> entries;
    EXPECT_FALSE(plat::ListDirectory(dir / "missing", entries));
    EXPECT_FALSE(plat::RemoveDirectory(dir / "a"));  // not empty
    // The source A\C.TXT is mapped to a/c.txt, and the rename replaces the existing b.txt.
    EXPECT_TRUE(plat::RenameFile(dir / "A\\C.TXT", dir / "b.txt"));
    EXPECT_EQ(Get(dir / "b.txt"), "c");
    // The folder is empty once its file has been renamed out, so it can now be removed.
    EXPECT_TRUE(plat::RemoveDirectory(dir / "A"));
    EXPECT_TRUE(plat::RemoveFile(dir / "b.txt"));
    // A second removal of the same file reports failure.
    EXPECT_FALSE(plat::RemoveFile(dir / "b.txt"));
    EXPECT_TRUE(Names(dir.Path()).empty());
}

TEST(FilesTest, MissingFilesHaveNoTimeOrSize) {
    velmtest::TempDir dir;
    // A missing file reports time 0 and size -1.
    EXPECT_EQ(plat::FileModifiedTime(dir / "none"), 0);
    EXPECT_EQ(plat::FileSize(dir / "none"), -1);
    EXPECT_FALSE(plat::FileExists(dir / "none"));
    std::vector<uint8_t> bytes{1, 2};
    // Only the return value is checked; what happens to the contents already in bytes is not
    // tested.
    EXPECT_FALSE(plat::ReadFile(dir / "none", bytes));
    EXPECT_FALSE(plat::GrantAllUsersAccess(dir / "none"));
    Put(dir / "f", "x");
    std::filesystem::last_write_time(dir / "f", std::filesystem::file_time_type::clock::now());
    // The time is set to now first, and the lookup goes through an upper-case name; only a lower
    // bound is checked.
    EXPECT_GT(plat::FileModifiedTime(dir / "F"), 1500000000);
    EXPECT_FALSE(plat::CurrentDirectory().empty());
}
