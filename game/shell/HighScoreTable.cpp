#include "game/shell/HighScoreTable.h"

#include <algorithm>

#include "game/shell/PlayerFile.h"
#include "game/shell/TextTable.h"
#include "platform/Files.h"
#include "resources/base/Buffer.h"

namespace {

HighScoreTable_t* gHighScoreTable = nullptr;

}  // namespace

HighScoreTable_t* HighScoreTable_t::Instance() {
    if (gHighScoreTable == nullptr) gHighScoreTable = new HighScoreTable_t();
    return gHighScoreTable;
}

void HighScoreTable_t::Destroy() {
    delete gHighScoreTable;
    gHighScoreTable = nullptr;
}

void HighScoreTable_t::SetDefaults() {
    mEntries.clear();
    for (int i = 0; i < kEntryCount; ++i) {
        auto entry = std::make_unique<HighScoreEntry_t>();
        entry->name = TextTable_t::Instance()->Lookup("User" + std::to_string(i));
        entry->score = 10000 - 1000 * i;
        mEntries.push_back(std::move(entry));
    }
}

bool HighScoreTable_t::Load(const std::string& path) {
    mFileName = path;
    mDamaged = DamagedPlayerFile();
    mRepaired = false;
    if (!plat::FileExists(path)) {
        SetDefaults();
        return true;
    }
    Velm::Buffer buffer;
    const bool readable = ReadPlayerFile(path, buffer);
    mEntries.clear();
    PlayerFileReader in(buffer);
    std::vector<std::unique_ptr<HighScoreEntry_t>> damaged;
    for (int i = 0; i < kEntryCount; ++i) {
        HighScoreEntry_t read;
        auto entry = std::make_unique<HighScoreEntry_t>();
        if (in.ReadLong(read.score) && in.ReadLong(read.stage) && in.ReadLong(read.orderPos) &&
            in.ReadString(read.name)) {
            *entry = read;
        }
        // A game's score never goes below 0, so a negative one is damage: it is shown as 0 and
        // ranked below every real score, whatever its place in the file, so that a new score
        // takes its place rather than a real one's.
        if (entry->score < 0) {
            entry->score = 0;
            damaged.push_back(std::move(entry));
        } else {
            mEntries.push_back(std::move(entry));
        }
    }
    // The table is written in descending order; a score above the one before it is damage
    // too (a flipped bit), ranked by its score so that it pushes out no real one.
    const auto higher = [](const std::unique_ptr<HighScoreEntry_t>& a, const std::unique_ptr<HighScoreEntry_t>& b) {
        return a->score > b->score;
    };
    const bool ordered = std::is_sorted(mEntries.begin(), mEntries.end(), higher);
    if (!ordered) std::stable_sort(mEntries.begin(), mEntries.end(), higher);
    for (auto& entry : damaged) mEntries.push_back(std::move(entry));
    if (!readable) SetDefaults();
    if (!readable || in.Failed() || !damaged.empty() || !ordered) {
        mDamaged.pending = true;
        mDamaged.readable = readable;
        mDamaged.bytes = BufferBytes(buffer);
        Repair();
    }
    return true;
}

void HighScoreTable_t::Repair() {
    // The table is written at once, so that the player is told once; the damaged file goes
    // aside with that write. A write that fails here is told as any failed save, and tried
    // again by the next Save.
    mRepaired = true;
    Save();
}

void HighScoreTable_t::WriteEntries(Velm::Buffer& out) const {
    for (const auto& entry : mEntries) {
        out.WriteLong(entry->score);
        out.WriteLong(entry->stage);
        out.WriteLong(entry->orderPos);
        out.WriteString(entry->name);
    }
}

bool HighScoreTable_t::TakeRepairNotice() {
    const bool repaired = mRepaired;
    mRepaired = false;
    return repaired;
}

bool HighScoreTable_t::Save() {
    mSaveError.clear();
    if (mFileName.empty()) return true;
    const bool ok = WriteFile();
    if (mSaveListener) mSaveListener(ok, mSaveError);
    return ok;
}

bool HighScoreTable_t::WriteFile() {
    Velm::Buffer buffer;
    WriteEntries(buffer);
    return WritePlayerFile(mFileName, buffer, mDamaged, &mSaveError);
}

bool HighScoreTable_t::FindPosition(int score, int& position) const {
    for (int i = 0; i < GetCount() && i < kEntryCount; ++i) {
        if (mEntries[static_cast<size_t>(i)]->score < score) {
            position = i;
            return true;
        }
    }
    return false;
}

int HighScoreTable_t::Insert(const std::string& name, int score, int stage, int orderPos) {
    int position = -1;
    if (!FindPosition(score, position)) return -1;
    auto entry = std::make_unique<HighScoreEntry_t>();
    entry->name = name;
    entry->score = score;
    entry->stage = stage;
    entry->orderPos = orderPos;
    mEntries.insert(mEntries.begin() + position, std::move(entry));
    if (GetCount() > kEntryCount) mEntries.pop_back();
    // On disk at once: a run that never reaches its save at exit (a crash, a kill) keeps it.
    Save();
    return position;
}

HighScoreEntry_t* HighScoreTable_t::GetEntry(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return mEntries[static_cast<size_t>(index)].get();
}
