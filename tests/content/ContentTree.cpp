/*
 * Lists the content files, reads them as bytes or as INI files, checks pictures and looks up
 * texts. ListFiles leaves out what IsLeftByARun names, and the texts of termins.txt are read once,
 * on the first call of TextKeys or TextOf. Both then share that one cached map for the rest of the
 * run.
 */
#include "tests/content/ContentTree.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace contenttest {

// Case is ignored. Anything below a top-level "_screenshots/" or "_dump/" folder is a leftover,
// while any other path with a '/' is content. So "scores.dat" is a leftover but "data/scores.dat"
// is not, and "vhwb.dat" at the top is kept.
bool IsLeftByARun(const std::string& path) {
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.rfind("_screenshots/", 0) == 0 || lower.rfind("_dump/", 0) == 0) return true;
    if (lower.find('/') != std::string::npos) return false;
    const std::string extension = std::filesystem::path(lower).extension().string();
    return lower == "crash.txt" || lower == "screrror.txt" || lower == "mem_leaks.txt" || extension == ".dmo" ||
           (extension == ".dat" && lower != "vhwb.dat");
}

std::vector<std::string> ListFiles(const std::string& folder) {
    std::vector<std::string> files;
    // The iterator throws std::filesystem::filesystem_error when the folder cannot be opened, so a
    // missing folder fails the calling test rather than giving an empty list.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        // generic_string gives '/' separators on every platform, which the prefix and '/' tests of
        // IsLeftByARun rely on.
        std::string file = std::filesystem::relative(entry.path(), folder).generic_string();
        if (!IsLeftByARun(file)) files.push_back(std::move(file));
    }
    return files;
}

bool ReadBytes(const std::string& path, std::string* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    *bytes = s.str();
    return true;
}

bool LoadIni(const std::string& path, IniFile_t* ini) {
    std::string bytes;
    if (!ReadBytes(path, &bytes)) return false;
    // True as soon as the bytes are read; what Parse makes of them is not reported here.
    ini->Parse(bytes.data(), bytes.size(), true, path);
    return true;
}

bool PictureExists(const std::string& name) {
    for (const char* extension : {".png", ".jpg", ".tga", ".gif"})
        if (std::filesystem::is_regular_file(name + extension)) return true;
    return false;
}

namespace {

const std::map<std::string, std::string>& Texts() {
    // The static local is filled on the first call only. A missing termins.txt leaves it empty for
    // the whole run. Keys of all sections share one map, so a key found in several sections keeps
    // the value of the section visited last.
    static const std::map<std::string, std::string> texts = [] {
        std::map<std::string, std::string> out;
        IniFile_t ini;
        if (!LoadIni("termins.txt", &ini)) return out;
        for (auto s = ini.SectionsBegin(); s != ini.SectionsEnd(); ++s)
            for (auto k = s->second.KeysBegin(); k != s->second.KeysEnd(); ++k) out[k->first] = k->second.value;
        return out;
    }();
    return texts;
}

}  // namespace

const std::set<std::string>& TextKeys() {
    static const std::set<std::string> keys = [] {
        std::set<std::string> out;
        for (const auto& entry : Texts()) out.insert(entry.first);
        return out;
    }();
    return keys;
}

// A missing key and a key with empty text both give "", and only TextKeys tells them apart.
std::string TextOf(const std::string& key) {
    const auto it = Texts().find(key);
    return it == Texts().end() ? std::string() : it->second;
}

}  // namespace contenttest
