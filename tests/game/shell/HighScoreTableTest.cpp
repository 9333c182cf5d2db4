/*
 * Exercises the high-score table end to end: loading from no file, a golden file, short or damaged
 * files and unreadable paths, ranking and inserting scores, and saving through the platform's
 * atomic write with injected faults. Each test writes bytes under the fixture's temporary folder,
 * loads a table, checks its entries, then inserts or saves and loads a fresh table to see what
 * reached the disk. Faults come from plat::SetAtomicWriteFaultForTests, which each test resets to
 * nullptr right after the call under test so that later writes go through. Repairs are reported
 * once through TakeRepairNotice, and save outcomes through the save listener.
 */
#include "game/shell/HighScoreTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/util/IniFile.h"
#include "game/shell/PlayerFile.h"
#include "game/shell/TextTable.h"
#include "platform/DebugOutput.h"
#include "platform/Files.h"
#include "resources/base/Buffer.h"
#include "tests/game/shell/TestFiles.h"

namespace {

// scoretable.dat: ten records of score, stage, orderPos and name.
const std::vector<uint8_t> kScoreTableDat = {
        0x50, 0xC3, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 'B', 'o', 'b',  // 50000
        0x10, 0x27, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 'a',            // 10000
        0x28, 0x23, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 'b',            // 9000
        0x40, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 'c',            // 8000
        0x58, 0x1B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 'd',            // 7000
        0x70, 0x17, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 'e',            // 6000
        0x88, 0x13, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 'f',            // 5000
        0xA0, 0x0F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 'g',            // 4000
        0xB8, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                 // 3000, ""
        0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x02, 0x00, 'z', 'z',       // 1
};

class HighScoreTableTest : public ::testing::Test {
protected:
    // The text table is a singleton that DefaultsWithoutAFile fills with names, so it is torn down
    // after every test; otherwise one test's names would become another test's default names.
    ~HighScoreTableTest() override { TextTable_t::Destroy(); }
    // Every ".damaged" copy the tests look for is this path with a suffix added, in the same
    // folder.
    std::string Path() const { return dir.Path("scoretable.dat"); }
    // A table loaded from a damaged file tells so once, keeps the file aside as it was and has
    // written itself at once: the next load finds a sound file with the same entries.
    void ExpectToldOnceAndRewritten(HighScoreTable_t& table, const std::vector<uint8_t>& bytes) const {
        // The notice is taken, not just read: the first call returns true and clears it, so a
        // second call must return false.
        EXPECT_TRUE(table.TakeRepairNotice());
        EXPECT_FALSE(table.TakeRepairNotice());
        // The kept-aside copy must hold the damaged bytes as they were, not the repaired table.
        EXPECT_EQ(ReadBytes(Path() + ".damaged"), bytes);
        // The next case's damage is kept under the same name.
        std::filesystem::remove(Path() + ".damaged");
        // A separate table reading the file proves that Load itself wrote the repaired table,
        // since nothing has called Save; finding no damage and the same ten entries shows the
        // rewrite was complete.
        HighScoreTable_t next;
        next.Load(Path());
        EXPECT_FALSE(next.TakeRepairNotice());
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(next.GetEntry(i)->score, table.GetEntry(i)->score);
            EXPECT_EQ(next.GetEntry(i)->name, table.GetEntry(i)->name);
        }
    }
    TempDir dir;
};

// With no file the table takes its default entries; names come from the text table's User<i> keys,
// and a key that is missing falls back to the literal "User<i>".
TEST_F(HighScoreTableTest, DefaultsWithoutAFile) {
    // The spaces around Alice and the missing keys for User1, User2 and User4 onward check that
    // values are trimmed and that gaps fall back per entry.
    const std::string terms = "[Scores]\r\nUser0 = Alice \r\nUser3=Dan\r\n";
    IniFile_t ini;
    ini.Parse(terms.data(), terms.size(), true);
    TextTable_t::Instance()->Load(ini);

    HighScoreTable_t table;
    // A missing file is not a failure: Load returns true and fills in the defaults.
    EXPECT_TRUE(table.Load(Path()));
    ASSERT_EQ(table.GetCount(), 10);
    const char* kNames[] = {"Alice", "User1", "User2", "Dan", "User4", "User5", "User6", "User7", "User8", "User9"};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table.GetEntry(i)->name, kNames[i]);
        // Default scores fall by 1000 from 10000, so entry 0 holds 10000 and entry 9 holds 1000,
        // the score every case in Insertion measures against.
        EXPECT_EQ(table.GetEntry(i)->score, 10000 - 1000 * i);
        EXPECT_EQ(table.GetEntry(i)->stage, 0);
        EXPECT_EQ(table.GetEntry(i)->orderPos, 0);
    }
    // Indices outside 0..9 on either side give nullptr rather than reading past the entries.
    EXPECT_EQ(table.GetEntry(10), nullptr);
    EXPECT_EQ(table.GetEntry(-1), nullptr);
    // The defaults stay in memory only; nothing is written until a save or an insert.
    EXPECT_FALSE(Exists(Path()));  // loading writes nothing
}

// Each case starts from the defaults (10000 down to 1000). A new score goes below every equal
// score, so 9000 lands at 2 under the existing 9000 at 1, and the 1000 at the bottom drops out,
// leaving 2000 last. A score equal to the last entry, or lower, does not enter at all.
TEST_F(HighScoreTableTest, Insertion) {
    struct Case {
        const char* why;
        int score;
        int position;
        int lastScore;
    };
    const Case kCases[] = {
            {"equal score goes below the existing entry", 9000, 2, 2000},
            {"top score", 20000, 0, 2000},
            {"equal to the last entry does not enter", 1000, -1, 1000},
            {"just above the last entry", 1001, 9, 1001},
            {"below everything", 0, -1, 1000},
            {"negative", -5, -1, 1000},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        HighScoreTable_t table;
        table.SetDefaults();
        // Seeded with -5 so that a FindPosition that wrongly leaves it untouched would not pass;
        // the value is only checked when the score is expected to enter.
        int position = -5;
        // FindPosition reports whether the score would enter and, if so, the index it would take.
        EXPECT_EQ(table.FindPosition(c.score, position), c.position >= 0);
        if (c.position >= 0) {
            EXPECT_EQ(position, c.position);
        }
        // Insert returns the index it used, or -1 when the score stays out, and stores the stage
        // and orderPos it is given alongside the name.
        EXPECT_EQ(table.Insert("New", c.score, 3, 4), c.position);
        // The table never grows: an insert pushes the lowest entry out, so the count stays 10
        // either way.
        ASSERT_EQ(table.GetCount(), 10);
        EXPECT_EQ(table.GetEntry(9)->score, c.lastScore);
        if (c.position >= 0) {
            EXPECT_EQ(table.GetEntry(c.position)->name, "New");
            EXPECT_EQ(table.GetEntry(c.position)->stage, 3);
            EXPECT_EQ(table.GetEntry(c.position)->orderPos, 4);
        }
    }
}

// Reads the golden file and writes it back; the saved bytes must match the golden bytes exactly,
// empty name of entry 8 included.
TEST_F(HighScoreTableTest, GoldenFileReadAndWritten) {
    WriteBytes(Path(), kScoreTableDat);
    HighScoreTable_t table;
    table.Load(Path());
    ASSERT_EQ(table.GetCount(), 10);
    EXPECT_EQ(table.GetEntry(0)->score, 50000);
    EXPECT_EQ(table.GetEntry(0)->stage, 2);
    EXPECT_EQ(table.GetEntry(0)->orderPos, 1);
    EXPECT_EQ(table.GetEntry(0)->name, "Bob");
    EXPECT_EQ(table.GetEntry(8)->name, "");
    EXPECT_EQ(table.GetEntry(9)->score, 1);
    EXPECT_EQ(table.GetEntry(9)->stage, 5);
    EXPECT_EQ(table.GetEntry(9)->orderPos, 7);
    EXPECT_EQ(table.GetEntry(9)->name, "zz");

    // The file is removed first so that the comparison below can only pass if Save wrote every
    // byte itself.
    std::filesystem::remove(Path());
    ASSERT_TRUE(table.Save());
    EXPECT_EQ(ReadBytes(Path()), kScoreTableDat);
}

// keep is how many bytes of the golden file survive; every record cut short comes back as score 0
// with an empty name, and the records before the cut are read as they were.
TEST_F(HighScoreTableTest, ShortAndDamagedFiles) {
    struct Case {
        const char* why;
        size_t keep;      // bytes of the golden file kept
        int fullRecords;  // records read whole
    };
    const Case kCases[] = {
            {"five records", 5 * 15 + 2, 5},
            {"cut inside a score", 1, 0},
            {"cut inside the first name", 15, 0},
            {"empty file", 0, 0},
            {"one byte short", kScoreTableDat.size() - 1, 9},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        // A prefix of the golden file, from nothing up to one byte short of the whole.
        const std::vector<uint8_t> bytes(kScoreTableDat.begin(), kScoreTableDat.begin() + static_cast<long>(c.keep));
        WriteBytes(Path(), bytes);
        HighScoreTable_t table;
        // A damaged file still loads successfully: the table is filled and repaired, not rejected.
        EXPECT_TRUE(table.Load(Path()));
        ASSERT_EQ(table.GetCount(), 10);
        for (int i = c.fullRecords; i < 10; ++i) {
            EXPECT_EQ(table.GetEntry(i)->score, 0);
            EXPECT_EQ(table.GetEntry(i)->name, "");
        }
        if (c.fullRecords > 0) {
            EXPECT_EQ(table.GetEntry(0)->name, "Bob");
        }
        ExpectToldOnceAndRewritten(table, bytes);
        // After a repair the table takes new entries as usual: 60000 beats everything and goes to
        // the top.
        EXPECT_EQ(table.Insert("New", 60000, 0, 0), 0);
        ASSERT_TRUE(table.Save());
        HighScoreTable_t reread;
        reread.Load(Path());
        EXPECT_EQ(reread.GetEntry(0)->name, "New");
        EXPECT_EQ(reread.GetCount(), 10);
    }

    // A name length with its top bit set reads as an empty name.
    std::vector<uint8_t> bytes = kScoreTableDat;
    // Sets the top bit of the first record's name length; the loop below checks both that scores
    // still fall down the table and that the value the test expects from the misread bytes is
    // among them.
    bytes[12] = 0x00;
    bytes[13] = 0x80;
    WriteBytes(Path(), bytes);
    HighScoreTable_t table;
    table.Load(Path());
    // The name's bytes are then read as the next scores, above the first one: the table is
    // out of order, and ranked by score.
    EXPECT_TRUE(table.TakeRepairNotice());
    bool found = false;
    for (int i = 0; i < 10; ++i) {
        if (i > 0) {
            EXPECT_LE(table.GetEntry(i)->score, table.GetEntry(i - 1)->score) << i;
        }
        found = found || table.GetEntry(i)->score == 0x10626F42;
    }
    EXPECT_TRUE(found);
}

// A table file of the given scores, each record named after its place in the file.
std::vector<uint8_t> TableFile(const std::vector<int>& scores) {
    // Builds a file in the table's own layout through Velm::Buffer, so the tests can give any list
    // of scores, including negative or unordered ones.
    Velm::Buffer buffer;
    for (size_t i = 0; i < scores.size(); ++i) {
        buffer.WriteLong(scores[i]);
        // Stage and orderPos are always zero here; only the scores and names matter to the tests
        // that use this.
        buffer.WriteLong(0);
        buffer.WriteLong(0);
        // Names record each record's place in the file as "p<i>", so a test can tell where a
        // damaged record ended up after ranking.
        buffer.WriteString("p" + std::to_string(i));
    }
    return BufferBytes(buffer);
}

// Scores in table order, for comparing a whole table against a vector in one expectation.
std::vector<int> ScoresOf(const HighScoreTable_t& table) {
    std::vector<int> scores;
    for (int i = 0; i < table.GetCount(); ++i) scores.push_back(table.GetEntry(i)->score);
    return scores;
}

// A negative score counts as damage: the record is kept with score 0 and ranked by score like the
// rest, and damaged records keep their file order among themselves, so in "two damaged records" p1
// stands at 8 and p4 at 9. In "second record damaged" a later 500 enters at 6 and pushes out the
// zeroed p1, never the real 200.
TEST_F(HighScoreTableTest, NegativeOrUnorderedScoresAreDamageRankedByScoreAndNeverKeepARealScoreOut) {
    struct Case {
        const char* why;
        std::vector<int> file;
        std::vector<int> loaded;
        const char* last;  // the name of the last entry loaded
        int score;         // then inserted
        int inserted;      // its place
        std::vector<int> after;
    };
    const Case kCases[] = {
            {"second record damaged",
             {9000, -5, 1000, 900, 800, 700, 600, 400, 300, 200},
             {9000, 1000, 900, 800, 700, 600, 400, 300, 200, 0},
             "p1",
             500,
             6,
             {9000, 1000, 900, 800, 700, 600, 500, 400, 300, 200}},
            {"first record damaged",
             {-1500, 9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000},
             {9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000, 0},
             "p0",
             500,
             9,
             {9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000, 500}},
            {"two damaged records",
             {9000, INT_MIN, 1000, 900, -1, 700, 600, 400, 300, 200},
             {9000, 1000, 900, 700, 600, 400, 300, 200, 0, 0},
             "p4",
             500,
             5,
             {9000, 1000, 900, 700, 600, 500, 400, 300, 200, 0}},
            // A flipped high bit: a 1000 stands above a 10000, and a 1500 would push the 10000
            // out of a table read in file order.
            {"a score above the one before it",
             {18000, 17000, 16000, 15000, 14000, 13000, 12000, 11000, 1000, 10000},
             {18000, 17000, 16000, 15000, 14000, 13000, 12000, 11000, 10000, 1000},
             "p8",
             1500,
             9,
             {18000, 17000, 16000, 15000, 14000, 13000, 12000, 11000, 10000, 1500}},
            {"a flipped high bit makes a low score the highest",
             {9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000, 900 | 0x40000000},
             {900 | 0x40000000, 9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000},
             "p8",
             1500,
             9,
             {900 | 0x40000000, 9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 1500}},
            {"out of order and negative",
             {5000, -1, 9000, 8000, 7000, 6000, 4000, 3000, 2000, 1000},
             {9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000, 0},
             "p1",
             1500,
             8,
             {9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 1500, 1000}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        const std::vector<uint8_t> bytes = TableFile(c.file);
        WriteBytes(Path(), bytes);
        HighScoreTable_t table;
        table.Load(Path());
        // The whole loaded table must match: order, zeroed scores and all.
        EXPECT_EQ(ScoresOf(table), c.loaded);
        // The damaged record is kept, last, with its name.
        EXPECT_EQ(table.GetEntry(9)->name, c.last);
        ExpectToldOnceAndRewritten(table, bytes);

        // The insert is checked against the repaired order: in "out of order and negative" 1500
        // goes to 8, below 2000, and the zeroed p1 falls out.
        EXPECT_EQ(table.Insert("New", c.score, 0, 0), c.inserted);
        EXPECT_EQ(ScoresOf(table), c.after);
        ASSERT_TRUE(table.Save());
        HighScoreTable_t reread;
        reread.Load(Path());
        // A fresh load after the save must see the same scores, with the new entry in its place
        // and no damage reported.
        EXPECT_EQ(ScoresOf(reread), c.after);
        EXPECT_EQ(reread.GetEntry(c.inserted)->name, "New");
        EXPECT_FALSE(reread.TakeRepairNotice());
    }

    // Equal scores are in order.
    WriteBytes(Path(), TableFile({900, 900, 800, 800, 800, 0, 0, 0, 0, 0}));
    HighScoreTable_t equal;
    equal.Load(Path());
    EXPECT_FALSE(equal.TakeRepairNotice());
    EXPECT_FALSE(Exists(Path() + ".damaged"));
}

// Makes every atomic write fail, as a full disk would.
bool FailWrite() { return false; }

int gWritesBeforeFailure = 0;
// Lets the first gWritesBeforeFailure writes through and fails every one after: set to 1, the
// first call returns true and each later call false.
bool FailAfterSomeWrites() { return gWritesBeforeFailure-- > 0; }

// When the repaired table cannot be written, the file is left as it was and the repair stays in
// memory; the next save that succeeds writes it and then keeps the damaged bytes aside.
// GetDamagedFileFate reports which of these happened: InPlace, KeptAside or NotKeptAside.
TEST_F(HighScoreTableTest, ARepairThatCannotBeWrittenKeepsTheTableUnderItsNameAndIsTold) {
    const std::vector<uint8_t> bytes = TableFile({9000, -5, 1000, 900, 800, 700, 600, 400, 300, 200});
    const std::vector<int> repaired = {9000, 1000, 900, 800, 700, 600, 400, 300, 200, 0};
    WriteBytes(Path(), bytes);
    std::vector<std::pair<bool, std::string>> heard;
    HighScoreTable_t table;
    // The listener is called once per attempted write with its outcome and an error text that
    // names the file.
    table.SetSaveListener([&heard](bool ok, const std::string& error) { heard.emplace_back(ok, error); });
    // A full disk: the repaired table cannot be written.
    plat::SetAtomicWriteFaultForTests(&FailWrite);
    table.Load(Path());
    plat::SetAtomicWriteFaultForTests(nullptr);
    EXPECT_TRUE(table.TakeRepairNotice());
    // InPlace: the damaged file is still under its own name because the rewrite failed.
    EXPECT_EQ(table.GetDamagedFileFate().kind, DamagedFileFate::Kind::InPlace);
    EXPECT_EQ(ScoresOf(table), repaired);
    // Told as a failed save of the scores; the damaged table is still there under its own
    // name, and nothing is kept aside yet.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_FALSE(heard[0].first);
    EXPECT_NE(heard[0].second.find(Path()), std::string::npos) << heard[0].second;
    EXPECT_EQ(ReadBytes(Path()), bytes);
    EXPECT_FALSE(Exists(Path() + ".damaged"));
    // The next save that goes through writes the repaired table and then keeps the damaged one
    // aside.
    ASSERT_TRUE(table.Save());
    EXPECT_EQ(ReadBytes(Path() + ".damaged"), bytes);
    EXPECT_EQ(table.GetDamagedFileFate().kind, DamagedFileFate::Kind::KeptAside);
    // keptAs holds the bare file name of the copy, not its full path.
    EXPECT_EQ(table.GetDamagedFileFate().keptAs, "scoretable.dat.damaged");
    HighScoreTable_t reread;
    reread.Load(Path());
    EXPECT_FALSE(reread.TakeRepairNotice());
    EXPECT_EQ(ScoresOf(reread), repaired);

    // The disk fills between the two writes: the table is sound, and the damaged copy that
    // could not be kept is named in the log.
    std::filesystem::remove(Path() + ".damaged");
    WriteBytes(Path(), bytes);
    plat::CapturedDebugOutput log;
    // One write allowed: the repaired table is written, then keeping the damaged copy fails, which
    // is logged and reported as NotKeptAside while the table itself is sound.
    gWritesBeforeFailure = 1;
    plat::SetAtomicWriteFaultForTests(&FailAfterSomeWrites);
    HighScoreTable_t full;
    full.Load(Path());
    plat::SetAtomicWriteFaultForTests(nullptr);
    EXPECT_FALSE(Exists(Path() + ".damaged"));
    EXPECT_EQ(full.GetDamagedFileFate().kind, DamagedFileFate::Kind::NotKeptAside);
    EXPECT_NE(log.Text().find("not kept aside"), std::string::npos) << log.Text();
    reread.Load(Path());
    EXPECT_FALSE(reread.TakeRepairNotice());
    EXPECT_EQ(ScoresOf(reread), repaired);
}

// A folder standing where the table file belongs cannot be read, so Load falls back to the
// defaults; with writes failing it reports and leaves the folder alone, and the next successful
// save moves the whole folder aside to ".damaged" and writes the table in its place.
TEST_F(HighScoreTableTest, AnUnreadableTableIsMovedAsideAndBackWhenTheRepairCannotBeWritten) {
    // A folder where the table should be cannot be read, nor written over.
    std::filesystem::create_directories(Path() + "/inside");
    HighScoreTable_t table;
    bool told = false;
    // Set by each save outcome, so it ends up true only if the last report was a failure.
    table.SetSaveListener([&told](bool ok, const std::string&) { told = !ok; });
    plat::SetAtomicWriteFaultForTests(&FailWrite);
    table.Load(Path());
    plat::SetAtomicWriteFaultForTests(nullptr);
    EXPECT_TRUE(table.TakeRepairNotice());
    EXPECT_TRUE(told);
    EXPECT_TRUE(std::filesystem::is_directory(Path() + "/inside"));
    EXPECT_FALSE(Exists(Path() + ".damaged"));
    ASSERT_TRUE(table.Save());
    EXPECT_TRUE(std::filesystem::is_directory(Path() + ".damaged/inside"));
    EXPECT_EQ(table.GetEntry(0)->score, 10000);  // the defaults
    HighScoreTable_t reread;
    reread.Load(Path());
    EXPECT_FALSE(reread.TakeRepairNotice());
    EXPECT_EQ(ScoresOf(reread), ScoresOf(table));
}

// A fixed seed keeps the 1000 rounds the same on every run. Each round XORs one to four bytes with
// a non-zero value, so every chosen byte changes, and one round in eight also truncates to any
// length from 0 to the full size. Whatever is read, the table must hold ten non-negative scores
// that never rise, and still take an insert.
TEST_F(HighScoreTableTest, RandomByteFlipsNeverBreakLoading) {
    std::mt19937 random(777u);
    for (int round = 0; round < 1000; ++round) {
        std::vector<uint8_t> bytes = kScoreTableDat;
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1 + random() % 255);
        if (random() % 8 == 0) bytes.resize(random() % (bytes.size() + 1));
        // Clears the copies kept from earlier rounds so that they do not pile up under numbered
        // names.
        RemoveKeptDamagedCopies(Path());
        WriteBytes(Path(), bytes);
        HighScoreTable_t table;
        table.Load(Path());
        ASSERT_EQ(table.GetCount(), 10) << round;
        for (int i = 0; i < 10; ++i) {
            ASSERT_GE(table.GetEntry(i)->score, 0) << round;
            if (i > 0) {
                ASSERT_LE(table.GetEntry(i)->score, table.GetEntry(i - 1)->score) << round;
            }
        }
        int position = -1;
        table.FindPosition(5000, position);
        table.Insert("x", 5000, 0, 0);
        ASSERT_EQ(table.GetCount(), 10) << round;
    }
}

// An insert that enters saves straight away, and its failure reaches the listener and GetSaveError
// while the old file stays as it was. A later Save failing adds a report, and Save succeeding adds
// one more, so three in all.
TEST_F(HighScoreTableTest, FailedWriteIsReportedAndKeepsThePreviousFile) {
    WriteBytes(Path(), kScoreTableDat);
    HighScoreTable_t table;
    table.Load(Path());
    std::vector<std::pair<bool, std::string>> heard;
    const auto listener = [&heard](bool ok, const std::string& error) { heard.emplace_back(ok, error); };
    table.SetSaveListener(listener);
    // The entry's own write fails, and is told.
    plat::SetAtomicWriteFaultForTests(&FailWrite);
    EXPECT_EQ(table.Insert("New", 60000, 0, 0), 0);
    plat::SetAtomicWriteFaultForTests(nullptr);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_FALSE(heard[0].first);
    EXPECT_NE(heard[0].second.find(Path()), std::string::npos) << heard[0].second;
    EXPECT_NE(table.GetSaveError().find("scoretable.dat"), std::string::npos);
    EXPECT_EQ(ReadBytes(Path()), kScoreTableDat);
    // So does a failed save at exit.
    plat::SetAtomicWriteFaultForTests(&FailWrite);
    const bool saved = table.Save();
    plat::SetAtomicWriteFaultForTests(nullptr);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadBytes(Path()), kScoreTableDat);
    EXPECT_TRUE(table.Save());
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_FALSE(heard[1].first);
    EXPECT_TRUE(heard[2].first);
    // A score that does not enter writes nothing.
    EXPECT_EQ(table.Insert("Low", 0, 0, 0), -1);
    EXPECT_EQ(heard.size(), 3u);

    HighScoreTable_t unloaded;
    unloaded.SetSaveListener(listener);
    // A table that never loaded has no path: Save returns true without writing or reporting.
    EXPECT_TRUE(unloaded.Save());  // no file name yet: nothing to write, nothing to tell
    EXPECT_EQ(heard.size(), 3u);
}

// Runs the insert in a child process that ends with _Exit, so neither destructors nor any save at
// exit run; the entry must already be on disk. 60000 takes the top, Bob moves to 1, and the golden
// file's last score of 1 drops out, leaving 3000 last.
TEST_F(HighScoreTableTest, AnEntryIsOnDiskAsSoonAsItGoesIn) {
    ::testing::FLAGS_gtest_death_test_style = "fast";
    WriteBytes(Path(), kScoreTableDat);
    HighScoreTable_t table;
    table.Load(Path());
    // A run killed after the entry went in, without its save at exit.
    EXPECT_EXIT(
            {
                table.Insert("New", 60000, 4, 2);
                std::_Exit(9);
            },
            ::testing::ExitedWithCode(9), "");
    // The parent's table never saw the child's insert, so the file is read by a new table.
    HighScoreTable_t next;
    next.Load(Path());
    EXPECT_FALSE(next.TakeRepairNotice());
    EXPECT_EQ(next.GetEntry(0)->name, "New");
    EXPECT_EQ(next.GetEntry(0)->score, 60000);
    EXPECT_EQ(next.GetEntry(0)->stage, 4);
    EXPECT_EQ(next.GetEntry(0)->orderPos, 2);
    EXPECT_EQ(next.GetEntry(1)->name, "Bob");
    EXPECT_EQ(next.GetEntry(9)->score, 3000);
}

// The fault hook ends the child inside the atomic write, before it completes; the earlier file
// must survive whole. Reaching _Exit(0) would mean Insert wrote nothing, which the expected exit
// code 9 rules out.
TEST_F(HighScoreTableTest, KillDuringTheWriteLeavesThePreviousFile) {
    ::testing::FLAGS_gtest_death_test_style = "fast";
    WriteBytes(Path(), kScoreTableDat);
    HighScoreTable_t table;
    table.Load(Path());
    EXPECT_EXIT(
            {
                plat::SetAtomicWriteFaultForTests([]() -> bool { std::_Exit(9); });
                table.Insert("New", 60000, 0, 0);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(9), "");
    EXPECT_EQ(ReadBytes(Path()), kScoreTableDat);
}

// Instance creates the table on first use and returns the same one after; it starts with no
// entries because nothing has loaded it yet.
TEST_F(HighScoreTableTest, InstanceIsCreatedOnFirstUse) {
    HighScoreTable_t* table = HighScoreTable_t::Instance();
    EXPECT_EQ(HighScoreTable_t::Instance(), table);
    EXPECT_EQ(table->GetCount(), 0);
    // Destroyed so the next test starts without this instance.
    HighScoreTable_t::Destroy();
}

}  // namespace
