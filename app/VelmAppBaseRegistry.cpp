// Settings under the product's key of the user's settings store, with the
// demo branches: a recorded run stores every answer, a played run takes the
// answers from the demo instead of the store.

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/VelmAppBase.h"
#include "platform/Settings.h"
#include "resources/base/Paths.h"

namespace Velm {

namespace {

// Demo command numbers of the registry operations.
const int kDemoCmdRegistryRead = 11;
const int kDemoCmdRegistryWrite = 12;
const int kDemoCmdRegistryEraseKey = 13;

}  // namespace

// Every read, write and erase goes through here: the store in mSettings when one is set, otherwise
// the user's settings store.
plat::Settings& VelmAppBase::GetSettingsStore() { return mSettings != nullptr ? *mSettings : plat::Settings::User(); }

// The key always starts with "SOFTWARE\" and mRegKey passed through StripTrailingSlash; the name
// only adds to it.
void VelmAppBase::SplitRegistryName(const std::string& name, std::string* key, std::string* valueName) {
    // A name with a path ("Dialogs\Jump") names a value in a sub-key of the
    // product's key.
    *key = "SOFTWARE\\" + StripTrailingSlash(mRegKey);
    // Only the last backslash separates the value name: "A\B\C" gives the sub-key "A\B" under the
    // product's key and the value "C".
    const size_t slash = name.rfind('\\');
    if (slash == std::string::npos) {
        *valueName = name;
    } else {
        *key += "\\" + name.substr(0, slash);
        *valueName = name.substr(slash + 1);
    }
}

// The command number and then one result bit, the layout PlayedResult reads back; the two must
// stay in step or later commands in the demo are misread.
void VelmAppBase::RecordRegistryResult(int command, bool result) {
    if (!IsRecordingDemoHere()) return;
    WriteDemoCommand(command);
    mDemoBuffer.WriteNumBits(result ? 1 : 0, 1);
}

namespace {

// The recorded result bit of a played registry write or erase; a closed or ended demo
// answers success.
bool PlayedResult(VelmAppBase* app, int command) {
    // When the demo holds the command, its single bit is the answer, and the settings store is
    // never touched.
    if (app->mDemoIsClosed || !app->TakeDemoDataCommand(command)) return true;
    return app->mDemoBuffer.ReadNumBits(1, false) != 0;
}

}  // namespace

bool VelmAppBase::RegistryWrite(const std::string& name, uint32_t type, const uint8_t* data, uint32_t length) {
    // With no product key the write fails, and nothing is recorded for it.
    if (mRegKey.empty()) return false;
    // A played write returns the recorded result without calling SettingsWritten, since nothing is
    // written.
    if (IsPlayingDemoHere()) return PlayedResult(this, kDemoCmdRegistryWrite);
    std::string key;
    std::string valueName;
    SplitRegistryName(name, &key, &valueName);
    plat::Settings& store = GetSettingsStore();
    // A value written again with what it holds leaves the file alone: no write to tell of.
    std::vector<uint8_t> held;
    uint32_t heldType = 0;
    // The held value is read before the write. memcmp is skipped for a zero length, so data may
    // then be null.
    const bool unchanged = store.GetValue(key, valueName, &heldType, &held) && heldType == type &&
                           held.size() == length && (length == 0 || std::memcmp(held.data(), data, length) == 0);
    const bool ok = store.SetValue(key, valueName, type, data, length);
    RecordRegistryResult(kDemoCmdRegistryWrite, ok);
    // Only a change is reported, successful or not; an identical rewrite stays silent even when
    // SetValue fails. The error text is passed only on failure.
    if (!unchanged) SettingsWritten(ok, ok ? std::string() : store.LastError());
    return ok;
}

// An empty hook: by default a reported write does nothing more.
void VelmAppBase::SettingsWritten(bool, const std::string&) {}

bool VelmAppBase::RegistryWriteString(const std::string& name, const std::string& text) {
    // The text is stored without a terminating NUL; its length is text.size().
    return RegistryWrite(name, REG_SZ, reinterpret_cast<const uint8_t*>(text.data()),
                         static_cast<uint32_t>(text.size()));
}

bool VelmAppBase::RegistryWriteInteger(const std::string& name, int value) {
    uint8_t bytes[4];
    const uint32_t v = static_cast<uint32_t>(value);
    // Little-endian: 258 gives the bytes 02 01 00 00, and -1 gives FF FF FF FF.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
    return RegistryWrite(name, REG_DWORD, bytes, 4);
}

bool VelmAppBase::RegistryWriteBoolean(const std::string& name, bool value) {
    return RegistryWriteInteger(name, value ? 1 : 0);
}

bool VelmAppBase::RegistryWriteData(const std::string& name, const uint8_t* data, uint32_t length) {
    return RegistryWrite(name, REG_BINARY, data, length);
}

bool VelmAppBase::RegistryRead(const std::string& name, uint32_t* type, uint8_t* data, uint32_t* length) {
    if (mRegKey.empty()) return false;
    // *length comes in as the buffer's capacity and goes out as the value's size, but only on
    // success.
    const uint32_t capacity = *length;
    if (IsPlayingDemoHere()) {
        if (mDemoIsClosed || !TakeDemoDataCommand(kDemoCmdRegistryRead)) return false;
        if (mDemoBuffer.ReadNumBits(1, false) == 0) return false;
        // The type and the bytes follow the bit in the order in which the recording branch below
        // writes them.
        const uint32_t recordedType = static_cast<uint32_t>(mDemoBuffer.ReadLong());
        std::vector<uint8_t> bytes;
        if (!ReadDemoBytes(&bytes)) return false;
        // The recorded value must fit the caller's buffer; a larger one fails the read.
        if (bytes.size() > capacity) return false;
        *type = recordedType;
        *length = static_cast<uint32_t>(bytes.size());
        if (data != nullptr && !bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
        return true;
    }

    std::string key;
    std::string valueName;
    SplitRegistryName(name, &key, &valueName);
    std::vector<uint8_t> stored;
    uint32_t storedType = 0;
    // A stored value larger than the buffer fails like a missing one, and the outputs stay
    // untouched.
    bool ok = GetSettingsStore().GetValue(key, valueName, &storedType, &stored) && stored.size() <= capacity;
    if (ok) {
        *type = storedType;
        *length = static_cast<uint32_t>(stored.size());
        if (data != nullptr && !stored.empty()) std::memcpy(data, stored.data(), stored.size());
    }
    // Failed reads are recorded too (bit 0), so the played run fails the same reads.
    if (IsRecordingDemoHere()) {
        WriteDemoCommand(kDemoCmdRegistryRead);
        mDemoBuffer.WriteNumBits(ok ? 1 : 0, 1);
        if (ok) {
            mDemoBuffer.WriteLong(static_cast<int>(*type));
            mDemoBuffer.WriteLong(static_cast<int>(*length));
            if (*length > 0) mDemoBuffer.WriteBytes(data, static_cast<int>(*length));
        }
    }
    return ok;
}

bool VelmAppBase::RegistryReadString(const std::string& name, std::string* text) {
    // Strings of more than 1024 bytes fail the read through the capacity check.
    uint8_t buffer[1024];
    uint32_t length = sizeof(buffer);
    uint32_t type = 0;
    if (!RegistryRead(name, &type, buffer, &length) || type != REG_SZ) return false;
    *text = std::string(reinterpret_cast<const char*>(buffer), length);
    // A stored value may carry its own NUL; the text ends at the first one.
    const size_t nul = text->find('\0');
    if (nul != std::string::npos) text->resize(nul);
    return true;
}

bool VelmAppBase::RegistryReadInteger(const std::string& name, int* value) {
    uint8_t bytes[4] = {0, 0, 0, 0};
    uint32_t length = 4;
    uint32_t type = 0;
    if (!RegistryRead(name, &type, bytes, &length) || type != REG_DWORD) return false;
    *value = static_cast<int>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
    return true;
}

bool VelmAppBase::RegistryReadBoolean(const std::string& name, bool* value) {
    int v = 0;
    if (!RegistryReadInteger(name, &v)) return false;
    *value = v != 0;
    return true;
}

bool VelmAppBase::RegistryReadData(const std::string& name, uint8_t* data, uint32_t* length) {
    uint32_t type = 0;
    // The type is checked only after the read, so on a type mismatch the buffer may already hold
    // the other value's bytes while false is returned.
    return RegistryRead(name, &type, data, length) && type == REG_BINARY;
}

bool VelmAppBase::RegistryEraseKey(const std::string& subKeyName) {
    if (mRegKey.empty()) return false;
    if (IsPlayingDemoHere()) return PlayedResult(this, kDemoCmdRegistryEraseKey);
    // subKeyName is appended whole, without being split like a value name.
    const std::string key = "SOFTWARE\\" + StripTrailingSlash(mRegKey) + "\\" + subKeyName;
    const bool ok = GetSettingsStore().DeleteKey(key);
    RecordRegistryResult(kDemoCmdRegistryEraseKey, ok);
    return ok;
}

// Unlike the other operations, nothing is recorded or played: the value is deleted from the store
// in every run.
void VelmAppBase::RegistryEraseValue(const std::string& name) {
    if (mRegKey.empty()) return;
    std::string key;
    std::string valueName;
    SplitRegistryName(name, &key, &valueName);
    GetSettingsStore().DeleteValue(key, valueName);
}

void VelmAppBase::ReadFromRegistry() {
    mReadFromRegistry = true;
    // The "RegistryKey" string may replace mRegKey. When it is empty, nothing is read and
    // InProgress is not set.
    mRegKey = GetStringWithDefault("RegistryKey", mRegKey);
    if (mRegKey.empty()) return;

    int value = 0;
    // Volumes are stored as percentages: 75 becomes 0.75.
    if (RegistryReadInteger("MusicVolume", &value)) mMusicVolume = value * 0.01;
    if (RegistryReadInteger("SfxVolume", &value)) mSfxVolume = value * 0.01;
    if (RegistryReadInteger("Muted", &value)) mMuteCount = value;
    // ScreenMode 0 means windowed, matching what WriteToRegistry writes.
    if (RegistryReadInteger("ScreenMode", &value)) mIsWindowed = value == 0;
    RegistryReadInteger("PreferredX", &mPreferredX);
    RegistryReadInteger("PreferredY", &mPreferredY);
    if (RegistryReadInteger("CustomCursors", &value)) mCustomCursorsEnabled = value != 0;
    EnforceCursor();
    RegistryReadBoolean("WaitForVSync", &mWaitForVSync);
    // InProgress is 0 only if WriteToRegistry ran at the end of the last run; a 1 left over means
    // that run ended without it.
    if (RegistryReadInteger("InProgress", &value)) mLastShutdownWasGraceful = value == 0;

    // Set now and cleared by WriteToRegistry, so an abrupt end leaves it at 1 for the next start.
    if (!mIsScreenSaver) RegistryWriteInteger("InProgress", 1);
}

void VelmAppBase::WriteToRegistry() {
    // The cast truncates: 0.755 is stored as 75.
    RegistryWriteInteger("MusicVolume", static_cast<int>(mMusicVolume * 100));
    RegistryWriteInteger("SfxVolume", static_cast<int>(mSfxVolume * 100));
    // Only mutes beyond the automatic ones count, and they are stored as 1. ReadFromRegistry
    // restores that as a mute count of 1.
    RegistryWriteInteger("Muted", mMuteCount - mAutoMuteCount > 0 ? 1 : 0);
    RegistryWriteInteger("ScreenMode", mIsWindowed ? 0 : 1);
    RegistryWriteInteger("PreferredX", mPreferredX);
    RegistryWriteInteger("PreferredY", mPreferredY);
    RegistryWriteInteger("CustomCursors", mCustomCursorsEnabled ? 1 : 0);
    RegistryWriteInteger("InProgress", 0);
    RegistryWriteBoolean("WaitForVSync", mWaitForVSync);
}

}  // namespace Velm
