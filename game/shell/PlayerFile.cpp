/*
 * Reads and writes the player's files through Velm::Buffer. ReadPlayerFile loads a size-capped
 * file, and PlayerFileReader pulls values from it while noting when the data runs out.
 * WritePlayerFile writes atomically. Its overload that takes a DamagedPlayerFile also moves or
 * copies the damaged file aside under a free DamagedFileName and records the outcome, which FateOf
 * turns into what the player is told. A DamagedPlayerFile stays pending until a write succeeds, so
 * the aside step is tried again by the next write.
 */
#include "game/shell/PlayerFile.h"

#include "platform/DebugOutput.h"
#include "platform/Files.h"
#include "resources/base/Buffer.h"

namespace {

// Creates every folder above the file, outermost first; failures (a folder
// that exists) are left to the write to report.
void MakeParentFolders(const std::string& path) {
    // Starting at 1 skips a leading separator, so "/a/b" never asks for an empty folder name;
    // "a/b/c" makes "a", then "a/b".
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] == '/' || path[i] == '\\') plat::MakeDirectory(path.substr(0, i));
    }
}

}  // namespace

bool ReadPlayerFile(const std::string& path, Velm::Buffer& buffer) {
    buffer.Clear();
    const int64_t size = plat::FileSize(path);
    // The size is checked before reading so that a huge file is never allocated; the check after
    // ReadFile covers a file that grew between the two calls.
    if (size < 0 || size > kMaxPlayerFileBytes) return false;
    std::vector<uint8_t> bytes;
    if (!plat::ReadFile(path, bytes) || static_cast<int64_t>(bytes.size()) > kMaxPlayerFileBytes) return false;
    // An empty file leaves the buffer empty, so the reader fails on its first value.
    if (!bytes.empty()) buffer.SetData(bytes.data(), static_cast<int>(bytes.size()));
    buffer.RewindRead();
    return true;
}

bool WritePlayerFile(const std::string& path, const Velm::Buffer& buffer, std::string* error) {
    MakeParentFolders(path);
    const uint8_t* data = buffer.GetDataPtr();
    // With no data the platform call still gets a valid pointer, and a length of 0 writes an empty
    // file.
    static const uint8_t kNothing = 0;
    return plat::WriteFileAtomic(path, data != nullptr ? data : &kNothing, static_cast<size_t>(buffer.GetDataLen()),
                                 error);
}

std::string DamagedFileName(const std::string& path) {
    std::string name = path + ".damaged";
    // With "x.damaged" and "x.damaged1" taken, this tries "x.damaged1", then returns "x.damaged2".
    for (int n = 1; plat::FileExists(name); ++n) name = path + ".damaged" + std::to_string(n);
    return name;
}

bool WritePlayerFile(const std::string& path, const Velm::Buffer& buffer, DamagedPlayerFile& damaged,
                     std::string* error) {
    if (!damaged.pending) return WritePlayerFile(path, buffer, error);
    if (!damaged.readable) {
        // Nothing of it is in memory: the file itself goes aside, and comes back when the sound
        // one cannot be written, so that the name never stands empty.
        const std::string aside = DamagedFileName(path);
        if (!plat::RenameFile(path, aside)) {
            if (error != nullptr) *error = "cannot move the damaged '" + path + "' aside";
            return false;
        }
        if (!WritePlayerFile(path, buffer, error)) {
            // The damaged file is put back so the name never stands empty; this rename's own
            // result is not checked.
            plat::RenameFile(aside, path);
            return false;
        }
        damaged = DamagedPlayerFile();
        damaged.replaced = true;
        damaged.keptAs = aside;
        return true;
    }
    // The sound file comes first: when it fails, damaged stays pending and nothing is copied
    // aside.
    if (!WritePlayerFile(path, buffer, error)) return false;
    Velm::Buffer copy;
    if (!damaged.bytes.empty()) copy.SetData(damaged.bytes.data(), static_cast<int>(damaged.bytes.size()));
    const std::string aside = DamagedFileName(path);
    std::string why;
    const bool kept = WritePlayerFile(aside, copy, &why);
    if (!kept) plat::DebugOutput("The damaged '" + path + "' was replaced but not kept aside: " + why + "\r\n");
    // The reset clears pending and the bytes; replaced is set whether or not the copy was kept.
    damaged = DamagedPlayerFile();
    damaged.replaced = true;
    if (kept) damaged.keptAs = aside;
    return true;
}

DamagedFileFate FateOf(const DamagedPlayerFile& damaged) {
    DamagedFileFate fate;
    if (damaged.pending) {
        fate.kind = DamagedFileFate::Kind::InPlace;
    } else if (damaged.replaced && !damaged.keptAs.empty()) {
        fate.kind = DamagedFileFate::Kind::KeptAside;
        const size_t slash = damaged.keptAs.find_last_of("/\\");
        fate.keptAs = slash == std::string::npos ? damaged.keptAs : damaged.keptAs.substr(slash + 1);
    } else if (damaged.replaced) {
        fate.kind = DamagedFileFate::Kind::NotKeptAside;
    }
    return fate;
}

bool PlayerFileReader::Need(int bytes) {
    if (mFailed) return false;
    // A short read marks the reader failed for good, and later reads return false at once.
    if (RemainingBytes() < bytes) mFailed = true;
    return !mFailed;
}

int PlayerFileReader::RemainingBytes() const {
    if (mFailed) return 0;
    const int bits = mBuffer.GetDataSizeBits() - mBuffer.GetReadBitPos();
    return bits > 0 ? bits / 8 : 0;
}

bool PlayerFileReader::ReadLong(int& value) {
    if (!Need(4)) return false;
    value = mBuffer.ReadLong();
    return true;
}

bool PlayerFileReader::ReadBoolean(bool& value) {
    if (!Need(1)) return false;
    value = mBuffer.ReadBoolean();
    return true;
}

bool PlayerFileReader::ReadString(std::string& value) {
    if (!Need(2)) return false;
    const int low = mBuffer.ReadByte();
    const int high = mBuffer.ReadByte();
    if ((high & 0x80) != 0) {
        value.clear();
        return true;
    }
    // Little-endian: bytes 0x05 then 0x01 give 261; with the top bit excluded, lengths run from 0
    // to 32767.
    const int length = high * 256 + low;
    if (!Need(length)) return false;
    std::string text(static_cast<size_t>(length), '\0');
    if (length > 0) mBuffer.ReadBytes(&text[0], length);
    value = std::move(text);
    return true;
}

std::vector<uint8_t> BufferBytes(const Velm::Buffer& buffer) {
    const uint8_t* data = buffer.GetDataPtr();
    if (data == nullptr) return {};
    return std::vector<uint8_t>(data, data + buffer.GetDataLen());
}
