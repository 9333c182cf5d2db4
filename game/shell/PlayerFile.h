#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Velm {
class Buffer;
}

// Reading and writing the player's own files (profile list, profiles, score
// table) in the application-data folder. They are Velm::Buffer images:
// integers little-endian, strings as a 16-bit length and their bytes, booleans
// as one byte.

// The largest player file that is read; anything bigger is not one of ours
// and is treated as unreadable (so a bad file never makes a huge allocation).
const int64_t kMaxPlayerFileBytes = 1 << 20;

// Reads a whole player file into the buffer (read cursor at the start).
// False when the file cannot be read or is larger than kMaxPlayerFileBytes.
bool ReadPlayerFile(const std::string& path, Velm::Buffer& buffer);

// Writes the buffer as the whole file, creating missing folders first. The
// write is atomic: on any failure (full disk, no permission, a crash) the
// previous file stays as it was, and the reason is put in *error.
bool WritePlayerFile(const std::string& path, const Velm::Buffer& buffer, std::string* error);

// A player file found damaged on load and not yet replaced by a sound one: its bytes as read,
// kept until the sound file is in place and they can go aside.
struct DamagedPlayerFile {
    bool pending = false;
    bool readable = false;  // false: the file could not be read, bytes is empty
    std::vector<uint8_t> bytes;
    // Once a write has replaced it (pending is false again): where it was kept aside, "" when
    // it could not be.
    bool replaced = false;
    std::string keptAs;
};

// What became of a damaged player file, as the player is told after its repair.
struct DamagedFileFate {
    enum class Kind {
        NoFile,        // there was none (a missing list rebuilt from the players' own files)
        KeptAside,     // replaced by the repaired file, and kept aside as keptAs
        NotKeptAside,  // replaced by the repaired file, but its copy aside could not be written
        InPlace,       // the repaired file could not be written: it is still under its own name
    };
    Kind kind = Kind::NoFile;
    std::string keptAs;  // KeptAside: the file name it is kept under, without its folder
};

// The fate of a damaged file as it stands now.
DamagedFileFate FateOf(const DamagedPlayerFile& damaged);

// The name a damaged player file is kept aside under: "<path>.damaged", or the first free one of
// "<path>.damaged1", "<path>.damaged2", ..., so that a later damage never replaces what an
// earlier one kept aside.
std::string DamagedFileName(const std::string& path);

// WritePlayerFile, and when `damaged` is pending, the damaged file kept aside too (replaced
// and keptAs tell how). The sound file is written first (atomically), then the damaged bytes
// go aside under DamagedFileName;
// when the write fails the damaged file stays under its own name and stays pending, so a
// later write keeps it aside in turn. A file that could not be read is moved aside before
// the write instead, and back when the write fails. Damaged bytes that cannot be written
// aside are named in the debug log; the sound file stays.
bool WritePlayerFile(const std::string& path, const Velm::Buffer& buffer, DamagedPlayerFile& damaged,
                     std::string* error);

// Reads the values of a loaded buffer and notices when the data runs out, so a
// truncated file is told apart from one that holds zeros. A failed read leaves
// the value untouched and the reader failed for good.
class PlayerFileReader {
public:
    explicit PlayerFileReader(Velm::Buffer& buffer) : mBuffer(buffer) {}

    bool ReadLong(int& value);
    bool ReadBoolean(bool& value);
    // A stored length with its top bit set reads as "" (two bytes consumed).
    bool ReadString(std::string& value);

    // Whole bytes not read yet; 0 once the reader has failed.
    int RemainingBytes() const;
    bool Failed() const { return mFailed; }

private:
    bool Need(int bytes);

    Velm::Buffer& mBuffer;
    bool mFailed = false;
};

// The bytes of a written buffer, for comparing two serialised states.
std::vector<uint8_t> BufferBytes(const Velm::Buffer& buffer);
