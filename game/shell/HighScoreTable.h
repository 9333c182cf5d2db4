#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/shell/PlayerFile.h"

namespace Velm {
class Buffer;
}

// One line of the score table. Only name and score are shown; stage and
// orderPos tell where the player stood when the score was made.
struct HighScoreEntry_t {
    int stage = 0;
    int score = 0;
    int orderPos = 0;
    std::string name;  // the player's profile name
};

// The top-ten score table of the machine's user, in descending score order,
// kept in "scoretable.dat" in the application-data folder: ten records with
// no header, each int32 score, int32 stage, int32 orderPos and the name as a
// uint16 length and its bytes (little-endian).
//
// Loaded once after the logos, changed by Insert when a game ends and written
// at once then, saved again when the application ends. Writes are atomic: a
// crash or a full disk leaves the previous file, and Save reports a failed
// write. Main thread only.
class HighScoreTable_t {
public:
    static constexpr int kEntryCount = 10;

    // The table, created empty on first use; Destroy deletes it.
    static HighScoreTable_t* Instance();
    static void Destroy();

    // Without the file: the default entries. Otherwise ten records are read;
    // records beyond the end of a short or damaged file are score 0 with an
    // empty name. A negative score is damage too: it is shown as 0 and ranked
    // below every other entry, so that it never keeps a real score out. Scores
    // out of descending order are damage as well: they are ranked by score.
    // Always true.
    //
    // A damaged file (unreadable, short, with a negative score or out of
    // order) is repaired at once: the table read from it is saved (Save, so a
    // failed write is told as any other), and then the damaged file is kept
    // aside as "scoretable.dat.damaged" (".damaged1", ... when that name is
    // taken: see DamagedFileName). TakeRepairNotice then answers true once.
    // While the write fails, the damaged file stays under its own name and is
    // kept aside by the next Save that succeeds.
    bool Load(const std::string& path);
    // True once after a Load that found the file damaged: the player is told.
    bool TakeRepairNotice();
    // What became of the damaged file the last Load found, as it stands now.
    DamagedFileFate GetDamagedFileFate() const { return FateOf(mDamaged); }
    // Writes all ten entries to the loaded path; nothing (true) before Load.
    // False when the write failed, with the reason in GetSaveError.
    bool Save();
    // The reason of the last Save's failed write, naming the file ("" after a success).
    const std::string& GetSaveError() const { return mSaveError; }
    // Told the outcome of every Save after Load (ok, or GetSaveError).
    void SetSaveListener(std::function<void(bool ok, const std::string& error)> listener) {
        mSaveListener = std::move(listener);
    }

    // Inserts at the first position whose score is below the given one, drops
    // the last entry and saves the table (Save); -1 (table unchanged, nothing
    // written) when the score does not enter.
    int Insert(const std::string& name, int score, int stage, int orderPos);
    // Null outside 0 .. count - 1.
    HighScoreEntry_t* GetEntry(int index) const;
    int GetCount() const { return static_cast<int>(mEntries.size()); }
    // The first position whose score is strictly below score; false when none.
    bool FindPosition(int score, int& position) const;
    // Ten entries named by the text table's "User0" ... "User9", scoring 10000
    // down to 1000.
    void SetDefaults();

private:
    // Save's write; false with the reason in mSaveError.
    bool WriteFile();
    // Writes the table read from a damaged file and keeps that file aside.
    void Repair();
    void WriteEntries(Velm::Buffer& out) const;

    std::vector<std::unique_ptr<HighScoreEntry_t>> mEntries;
    std::string mFileName;
    std::string mSaveError;
    // The damaged file found by Load, until a write has replaced it.
    DamagedPlayerFile mDamaged;
    std::function<void(bool, const std::string&)> mSaveListener;
    bool mRepaired = false;
};
