/*
 * Reads background entries from an INI file or from text: each section becomes an Entry keyed by
 * the section name, holding an image name and points written as "x,y" pieces separated by ';'.
 * Both loaders merge into entries, replacing an entry stored under the same name and keeping the
 * others; Find looks one up by name.
 */
#include "game/board/effects/BackgroundCatalogue.h"

#include "engine/util/ComString.h"
#include "engine/util/IniFile.h"

BackgroundCatalogue_t gBackgroundCatalogue;

namespace {

void ReadEntries(const IniFile_t& file, std::map<std::string, BackgroundCatalogue_t::Entry>& entries) {
    for (auto it = file.SectionsBegin(); it != file.SectionsEnd(); ++it) {
        BackgroundCatalogue_t::Entry entry;
        it->second.GetString("Image", "", entry.image);
        std::string points;
        it->second.GetString("Points", "", points);
        std::vector<std::string> pieces;
        com_string::Split(points.c_str(), ';', pieces);
        for (const std::string& piece : pieces) {
            // A piece that does not read as "x,y" keeps what it gave (0 for the rest, and for a
            // number beyond the int range).
            int xy[2] = {0, 0};
            com_string::ScanInts(piece, ',', xy, 2);
            entry.points.emplace_back(xy[0], xy[1]);
        }
        // An entry already stored under this name, from an earlier load, is replaced whole.
        entries[it->first] = entry;
    }
}

}  // namespace

bool BackgroundCatalogue_t::Load(const std::string& fileName) {
    IniFile_t file;
    // When the file does not load, entries stay as they were.
    if (!file.Load(fileName, true)) return false;
    ReadEntries(file, entries);
    return true;
}

void BackgroundCatalogue_t::LoadFromText(const std::string& text, const std::string& origin) {
    IniFile_t file;
    file.Parse(text.data(), text.size(), true, origin);
    ReadEntries(file, entries);
}

void BackgroundCatalogue_t::ReleaseImage() { picture1.ReleaseImage(); }

const BackgroundCatalogue_t::Entry* BackgroundCatalogue_t::Find(const std::string& name) const {
    auto it = entries.find(name);
    // nullptr for an unknown name.
    return it == entries.end() ? nullptr : &it->second;
}
