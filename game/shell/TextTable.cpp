/*
 * Holds a lazily created, single text table that maps keys to texts. The table is filled from
 * every section of a terms file, and Lookup falls back to the attached string table source.
 */
#include "game/shell/TextTable.h"

#include "engine/util/IniFile.h"
#include "resources/base/StringUtils.h"

namespace {
// Owned here: Instance creates it on first call, Destroy deletes it and resets it to null.
TextTable_t* gTextTable = nullptr;
}  // namespace

TextTable_t* TextTable_t::Instance() {
    if (gTextTable == nullptr) gTextTable = new TextTable_t();
    return gTextTable;
}

void TextTable_t::Destroy() {
    delete gTextTable;
    gTextTable = nullptr;
}

bool TextTable_t::Load(const std::string& fileName) {
    IniFile_t terms;
    if (!terms.Load(fileName, true)) {
        ShowError("Unable to open text file " + fileName);
        return false;
    }
    return Load(terms);
}

bool TextTable_t::Load(const IniFile_t& terms) {
    if (terms.GetSectionCount() == 0) {
        ShowError("No texts in text file " + terms.GetOriginName());
        return false;
    }
    for (auto section = terms.SectionsBegin(); section != terms.SectionsEnd(); ++section) {
        for (auto key = section->second.KeysBegin(); key != section->second.KeysEnd(); ++key) {
            mTexts[key->first] = Velm::TrimString(key->second.value);
        }
    }
    return true;
}

void TextTable_t::ShowError(const std::string& text) const {
    // With no string table set, errors are dropped without being shown.
    if (mStringTable != nullptr) mStringTable->ShowError(text);
}

std::string TextTable_t::Lookup(const std::string& key) const {
    const auto it = mTexts.find(key);
    if (it != mTexts.end()) return it->second;
    // An empty text from the string table counts as absent, so a key "Quit" with no entry anywhere
    // comes back as "Quit".
    std::string text = mStringTable != nullptr ? mStringTable->GetString(key) : std::string();
    return text.empty() ? key : text;
}
