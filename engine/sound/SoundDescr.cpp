/*
 * Reads sound descriptions (text files of key = value lines) into SoundDescr_t objects and
 * collects them by file name in SoundDescrList_t. Parse reads the whole file and passes it to
 * ParseText, which runs ParseLine on each line and, when the load-on-start flag is set, calls
 * PreloadWave. PreloadWave chooses the dialog or sounds storage by group and reads the .ogg, or
 * else the .wav, into mWaveData. A static Ogg is decoded once into a raw PCM block. A description
 * is kept only when its Group key names a known group.
 */
#include "engine/sound/SoundDescr.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/sound/SoundApi.h"
#include "engine/sound/SoundError.h"
#include "engine/sound/WaveOggFile.h"
#include "engine/storage/Stg.h"
#include "engine/util/ComString.h"
#include "engine/util/StrParser.h"

namespace Sound {
namespace {

// Compares characters through tolower, cast to unsigned char as tolower requires. Strings are
// equal only when both end together, so a prefix never matches.
bool EqualNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    }
    return *a == *b;
}

// At the first differing folded character the smaller one sorts first; otherwise the shorter
// string does, so "ab" sorts before "ABC".
int CompareNoCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// "x, y, z": the components present in order, empty fields between commas skipped;
// reading stops at the first missing one, leaving the later ones as they were.
void ReadVector(const char* value, Math::Vector_t& v) {
    // Example: "1,,3" sets x to 1 and y to 3 and leaves z unchanged; a field atof cannot read
    // gives 0.
    float* parts[3] = {&v.x, &v.y, &v.z};
    size_t next = 0;
    const char* p = value;
    while (next < 3) {
        while (*p == ',') ++p;
        if (!*p) break;
        const char* end = std::strchr(p, ',');
        const std::string field = end ? std::string(p, size_t(end - p)) : std::string(p);
        *parts[next++] = float(std::atof(field.c_str()));
        if (!end) break;
        p = end;
    }
}

}  // namespace

// The name is trimmed in a copy because TrimBlanks takes a writable char*. The result is the
// position in kNames, matched ignoring case, so "music" gives 3.
int GroupFromName(const char* name) {
    if (!name) return kGroupNone;
    std::string text(name);
    char* trimmed = com_string::TrimBlanks(&text[0]);
    static const char* const kNames[] = {"Dialog", "Effect", "World", "Music", "Interf"};
    for (int i = 0; i < 5; ++i) {
        if (EqualNoCase(trimmed, kNames[i])) return i;
    }
    return kGroupNone;
}

// Only the names and the wave data are reset; other fields keep their earlier values unless the
// text sets them. A file of size 0 or less parses as empty, and only the bytes actually read are
// passed on.
bool SoundDescr_t::Parse(FileDescr_t* file) {
    mFileName.clear();
    mWaveName.clear();
    FreeWaveData();
    const int size = StgGetFileSize(file);
    std::vector<char> text(size_t(size > 0 ? size : 0));
    unsigned read = 0;
    if (size > 0) StgReadFile(file, text.data(), size, &read);
    return ParseText(text.data(), int(read), file->name);
}

// The wave is preloaded last because the group and flags read from the text decide whether to load
// and from which storage. Load uses the result to keep or drop the description.
bool SoundDescr_t::ParseText(const char* text, int length, const std::string& fileName) {
    mFileName.clear();
    mWaveName.clear();
    FreeWaveData();
    com_string::StrParser_t parser(text, length);
    while (char* line = parser.NextLine()) ParseLine(line);
    mFileName = fileName;
    if (mFlags & kDescrLoadOnStart) PreloadWave();
    return mGroup != kGroupNone;
}

// Splits at the first '=', so a value may itself contain '='. Lines without '=' and unknown keys
// are ignored. Keys match ignoring case, and for value keys a later line overrides an earlier one.
void SoundDescr_t::ParseLine(char* line) {
    char* equals = std::strchr(line, '=');
    if (!equals) return;
    *equals = '\0';
    const char* key = com_string::TrimBlanks(line);
    while (*key == ' ') ++key;
    char* value = equals + 1;
    while (*value == ' ') ++value;
    value = com_string::TrimBlanks(value);

    struct FlagKey {
        const char* key;
        uint32_t flag;
    };
    static const FlagKey kFlags[] = {
            {"Is3D", kDescr3D},
            {"IsStreamed", kDescrStreamed},
            {"IsLoop", kDescrLoop},
            {"PlayOnStart", kDescrPlayOnStart},
            {"PlayIfPlay", kDescrReleaseWaveAfterPlay},
            {"LoadOnStart", kDescrLoadOnStart},
            {"DelAfterPlay", kDescrDeleteAfterPlay},
            {"MuteAfterMaxDistance", kDescrMuteAfterMaxDistance},
    };
    for (const FlagKey& f : kFlags) {
        if (EqualNoCase(key, f.key)) {
            if (com_string::LeadingIntOrZero(value) != 0) mFlags |= f.flag;  // a zero never clears
            return;
        }
    }
    if (EqualNoCase(key, "Position")) {
        ReadVector(value, m3D.position);
    } else if (EqualNoCase(key, "ConeOrientation")) {
        ReadVector(value, m3D.coneOrientation);
    } else if (EqualNoCase(key, "InsideConeAngle")) {
        m3D.insideConeAngle = uint32_t(com_string::LeadingOrZero(value, 0, UINT32_MAX));
    } else if (EqualNoCase(key, "OutsideConeAngle")) {
        m3D.outsideConeAngle = uint32_t(com_string::LeadingOrZero(value, 0, UINT32_MAX));
    } else if (EqualNoCase(key, "ConeOutsideVolume")) {
        m3D.coneOutsideVolume = com_string::LeadingIntOrZero(value);
    } else if (EqualNoCase(key, "MinDistance")) {
        m3D.minDistance = float(std::atof(value));
    } else if (EqualNoCase(key, "MaxDistance")) {
        m3D.maxDistance = float(std::atof(value));
    } else if (EqualNoCase(key, "Volume")) {
        mVolume = com_string::LeadingIntOrZero(value);
    } else if (EqualNoCase(key, "WaveName")) {
        // An empty value keeps the earlier wave name.
        if (*value) mWaveName = value;
    } else if (EqualNoCase(key, "Mode")) {
        m3D.mode = uint32_t(com_string::LeadingOrZero(value, 0, UINT32_MAX));
    } else if (EqualNoCase(key, "Group")) {
        mGroup = GroupFromName(value);
    } else if (EqualNoCase(key, "MinTime")) {
        mMinTime = com_string::LeadingIntOrZero(value);
    } else if (EqualNoCase(key, "MaxTime")) {
        mMaxTime = com_string::LeadingIntOrZero(value);
    }
}

// A name equal ignoring case, or empty replacing empty, keeps the loaded data. Any other change
// drops the data so that PreloadWave reads the new wave. A null name counts as empty.
void SoundDescr_t::SetWaveName(const char* name) {
    if (name && *name && EqualNoCase(name, mWaveName.c_str())) return;
    if ((!name || !*name) && mWaveName.empty()) return;
    mWaveName = name ? name : "";
    FreeWaveData();
}

// shrink_to_fit asks for the memory back rather than only emptying the vector; mRaw goes false
// because no decoded block remains.
void SoundDescr_t::FreeWaveData() {
    mWaveData.clear();
    mWaveData.shrink_to_fit();
    mRaw = false;
}

// A short read shrinks the buffer to the bytes actually read.
void SoundDescr_t::ReadWaveData(FileDescr_t* file) {
    FreeWaveData();
    const int size = StgGetFileSize(file);
    if (size <= 0) return;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    unsigned read = 0;
    StgReadFile(file, bytes.data(), size, &read);
    bytes.resize(read);
    mWaveData = std::move(bytes);
}

// Does nothing when data is already loaded or no wave is named. An Ogg file wins over a WAV of the
// same name, and with neither nothing is loaded. The file is closed on every path, including when
// reading throws.
void SoundDescr_t::PreloadWave() {
    if (HasWaveData() || mWaveName.empty()) return;
    Stg_t* storage = mGroup == kGroupDialog ? GetDialogStorage() : GetSoundsStorage();
    if (!storage) return;  // never read through a storage nobody set
    int kind;
    std::string name;
    if (storage->IsFilePresent(mWaveName + ".ogg")) {
        kind = kWaveOgg;
        name = mWaveName + ".ogg";
    } else if (storage->IsFilePresent(mWaveName + ".wav")) {
        kind = kWaveWav;
        name = mWaveName + ".wav";
    } else {
        return;
    }
    FileDescr_t* file = storage->OpenFile(name, false);
    mWaveKind = kind;
    try {
        ReadWaveData(file);
    } catch (...) {
        storage->CloseFile(file);
        throw;
    }
    storage->CloseFile(file);

    // Only a non-streamed Ogg is decoded; a WAV or a streamed sound keeps the bytes as read from
    // the file.
    if (kind != kWaveOgg || (mFlags & kDescrStreamed) || mWaveData.empty()) return;
    // A static Ogg sound is decoded once, here, into a raw block: the 18-byte format, the
    // u32 count of PCM bytes, the PCM bytes.
    try {
        std::vector<uint8_t> block;
        {
            WaveOggFile_t ogg;
            ogg.OpenMemory(mWaveData.data(), unsigned(mWaveData.size()));
            const unsigned total = ogg.GetDataSize();
            block.resize(22 + size_t(total));
            unsigned got = 0;
            ogg.Read(block.data() + 22, total, &got);
            block.resize(22 + size_t(got));
            EncodeWaveFormat(ogg.GetFormat(), block.data());
            // The count is stored little-endian in bytes 18 to 21: 1000 PCM bytes give E8 03 00
            // 00.
            for (int i = 0; i < 4; ++i) block[18 + i] = uint8_t((got >> (8 * i)) & 0xFF);
        }
        mWaveData = std::move(block);
        mRaw = true;
    } catch (const err_e&) {
        FreeWaveData();  // not a playable Ogg file: the description plays nothing
    }
}

bool SoundDescrList_t::NoCaseLess::operator()(const std::string& a, const std::string& b) const {
    return CompareNoCase(a, b) < 0;
}

// Parses every file the storage lists and closes each one even when parsing throws. Only
// descriptions with a known group are added, under their file name.
void SoundDescrList_t::Load(Stg_t* storage) {
    if (!storage) return;
    std::vector<std::string> names;
    storage->List("*.*", true, false, names);
    for (const std::string& name : names) {
        FileDescr_t* file = storage->OpenFile(name, false);
        auto descr = std::make_unique<SoundDescr_t>();
        bool ok;
        try {
            ok = descr->Parse(file);
        } catch (...) {
            storage->CloseFile(file);
            throw;
        }
        storage->CloseFile(file);
        if (ok) Add(name, std::move(descr));
    }
}

void SoundDescrList_t::Add(const std::string& name, std::unique_ptr<SoundDescr_t> descr) {
    mDescrs.emplace(name, std::move(descr));  // an existing name keeps its description
}

// The list keeps ownership of the description; a missing name gives nullptr.
SoundDescr_t* SoundDescrList_t::Find(const std::string& name) const {
    auto it = mDescrs.find(name);
    return it != mDescrs.end() ? it->second.get() : nullptr;
}

}  // namespace Sound
