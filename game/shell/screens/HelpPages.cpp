/*
 * Loads help pages from an INI file and draws one of them at a time. Load reads PagesCount from
 * "Main", capped at DataNumbers::kMaxPages, then one "PageN" section per page. Each section's
 * DX/DY offset shifts the positions of its Text0, Text1, ... and Image0, Image1, ... entries,
 * which are read until the first empty value. Text items keep only their text-table key: the
 * string is looked up and filled in with the current profile's name at every draw, while images
 * are resolved once at load. Bad entries are reported through debug output and then skipped or
 * read with defaults. NextPage, PrevPage and Draw share the current page index, and Load and Clear
 * set it back to 0.
 */
#include "game/shell/screens/HelpPages.h"

#include <functional>

#include "engine/util/ComString.h"
#include "engine/util/IniFile.h"
#include "game/shell/DataNumbers.h"
#include "game/shell/ProfileManager.h"
#include "game/shell/ResourceIds.h"
#include "game/shell/TextTable.h"
#include "game/shell/screens/TextFormat.h"
#include "graphics/Graphics.h"
#include "platform/DebugOutput.h"

namespace {

// Splits at commas keeping empty fields, each trimmed of spaces and tabs.
std::vector<std::string> SplitFields(const std::string& value, char delimiter) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t end = value.find(delimiter, start);
        std::string field = value.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const size_t first = field.find_first_not_of(" \t");
        const size_t last = field.find_last_not_of(" \t");
        // A field of only blanks becomes empty, and a trailing comma adds a final empty field:
        // "10, 20,\t" gives "10", "20" and "".
        fields.push_back(first == std::string::npos ? std::string() : field.substr(first, last - first + 1));
        if (end == std::string::npos) {
            return fields;
        }
        start = end + 1;
    }
}

// Coordinates are held near the screen, so that adding the page's offset never wraps.
int Coordinate(const std::string& text) { return DataNumbers::ClampCoordinate(DataNumbers::LeadingInt(text)); }

int ToInt(const std::string& text) { return DataNumbers::LeadingInt(text); }

bool IsFontId(int id) { return id >= Velm::FONT_DEFAULT_ID && id <= Velm::FONT_NUMBERS_ID; }

bool IsImageId(int id) {
    return id >= Velm::IMAGE_CUSTOM_POINTER_ID && id < Velm::RESOURCE_ID_MAX && id != Velm::SOUND_MUTATOR_ID &&
           id != Velm::SOUND_TIMER_ID;
}

void Complain(const std::string& origin, const std::string& section, const std::string& key, const std::string& what) {
    plat::DebugOutput("Help: " + what + " in " + section + " " + key + " in File '" + origin + "'\n");
}

void ReadText(HelpPage_t& page, const std::string& value, const std::string& origin, const std::string& section,
              const std::string& key) {
    const std::vector<std::string> f = SplitFields(value, ',');
    if (f.size() < 7) {
        Complain(origin, section, key, "too few fields");
        return;
    }
    HelpTextItem_t item;
    // Only the position takes the page offset, not the size: x 10 on a page with DX 100 is drawn
    // at 110.
    item.x = Coordinate(f[0]) + page.dx;
    item.y = Coordinate(f[1]) + page.dy;
    item.w = Coordinate(f[2]);
    item.h = Coordinate(f[3]);
    item.key = f[4];
    unsigned colour = 0;
    // A colour field that is not hex gives colour 0.
    if (!com_string::ScanHex(f[5], &colour)) {
        colour = 0;
    }
    item.colour = Velm::Color(static_cast<int>(colour));
    item.justification = ToInt(f[6]);
    // The font name is an optional eighth field. Only a name that resolves to an id in the font
    // range is used; any other name leaves item.font as it is, and a null font is drawn as
    // FONT_DEFAULT.
    if (f.size() > 7) {
        const int id = Velm::GetResourceIdByName(f[7].c_str());
        if (IsFontId(id)) {
            item.font = reinterpret_cast<Velm::Font*>(Velm::GetResourceById(id));
        }
    }
    const std::string text = TextTable_t::Instance()->Lookup(item.key);
    // This check only warns. The item is still added, and FormatHelpText falls back to the raw
    // text when it is drawn.
    if (!HelpPages_t::IsSafeHelpText(text)) {
        Complain(origin, section, key, "text '" + item.key + "' has a '%' other than one %s or %%; shown as written");
    }
    page.texts.push_back(item);
}

void ReadImage(HelpPage_t& page, const std::string& value, const std::string& origin, const std::string& section,
               const std::string& key) {
    const std::vector<std::string> f = SplitFields(value, ',');
    if (f.size() < 3) {
        Complain(origin, section, key, "too few fields");
        return;
    }
    auto picture = std::make_unique<StillImage_t>();
    picture->x = static_cast<float>(Coordinate(f[0]) + page.dx);
    picture->y = static_cast<float>(Coordinate(f[1]) + page.dy);
    picture->centred = false;
    const int id = Velm::GetResourceIdByName(f[2].c_str());
    // A name that resolves to an image resource id uses the loaded resource. Any other value is
    // passed to SetImage as an image file name.
    if (IsImageId(id)) {
        picture->SetImagePtr(reinterpret_cast<Velm::Image*>(Velm::GetResourceById(id)));
    } else {
        picture->SetImage(f[2]);
    }
    // The optional fourth field is a source rectangle written "x;y;w;h", such as "0;0;64;32". An
    // empty field is ignored silently. A partly readable field is reported, and srcRect keeps its
    // default.
    if (f.size() > 3) {
        int r[4] = {0, 0, 0, 0};
        if (com_string::ScanInts(f[3], ';', r, 4) == 4) {
            picture->srcRect = Velm::Rect(r[0], r[1], r[2], r[3]);
        } else if (!f[3].empty()) {
            Complain(origin, section, key,
                     "source rect '" + f[3] + "' is not four numbers x;y;w;h within the int range");
        }
    }
    page.pictures.push_back(std::move(picture));
}

// Hands prefix0, prefix1, ... to read while their values are not empty.
void ReadNumberedKeys(const IniSection_t& section, const char* prefix,
                      const std::function<void(const std::string& key, const std::string& value)>& read) {
    std::string value;
    for (int i = 0;; ++i) {
        const std::string key = prefix + std::to_string(i);
        section.GetString(key.c_str(), "", value);
        // Reading stops at the first missing or empty key, so if Text0 and Text2 exist but Text1
        // does not, only Text0 is read.
        if (value.empty()) {
            return;
        }
        read(key, value);
    }
}

}  // namespace

HelpPages_t::~HelpPages_t() { Clear(); }

void HelpPages_t::Load(const std::string& fileName) {
    IniFile_t file;
    if (!file.Load(fileName, true)) {
        plat::DebugOutput("Help: cannot open '" + fileName + "'; no help pages\n");
    }
    // This runs even when opening fails. Load(file) clears first, so the previous pages are always
    // dropped.
    Load(file);
}

void HelpPages_t::Load(const IniFile_t& file) {
    Clear();
    const std::string& origin = file.GetOriginName();
    const IniSection_t* main = file.FindSection("Main");
    // A missing "Main" section or PagesCount gives zero pages. A negative count also reads
    // nothing, because the loop below does not run.
    int count = main != nullptr ? main->GetInt("PagesCount", 0) : 0;
    if (count > DataNumbers::kMaxPages) {
        Complain(origin, "Main", "PagesCount",
                 std::to_string(count) + " pages; only the first " + std::to_string(DataNumbers::kMaxPages) + " read");
        count = DataNumbers::kMaxPages;
    }
    for (int p = 0; p < count; ++p) {
        auto newPage = std::make_unique<HelpPage_t>();
        const std::string sectionName = "Page" + std::to_string(p);
        const IniSection_t* section = file.FindSection(sectionName);
        // A missing PageN section still adds an empty page, so page indices stay aligned with
        // PagesCount.
        if (section != nullptr) {
            newPage->dx = DataNumbers::ClampCoordinate(section->GetInt("DX", 0));
            newPage->dy = DataNumbers::ClampCoordinate(section->GetInt("DY", 0));
            ReadNumberedKeys(*section, "Text", [&](const std::string& key, const std::string& value) {
                ReadText(*newPage, value, origin, sectionName, key);
            });
            ReadNumberedKeys(*section, "Image", [&](const std::string& key, const std::string& value) {
                ReadImage(*newPage, value, origin, sectionName, key);
            });
        }
        pages.push_back(std::move(newPage));
    }
    page = 0;
}

bool HelpPages_t::NextPage() {
    // The index stays on the last page instead of moving past it. The result, page < count, is
    // false only when there are no pages.
    if (page + 1 < GetPageCount()) {
        page += 1;
    }
    return page < GetPageCount();
}

bool HelpPages_t::PrevPage() {
    page -= 1;
    return true;
}

void HelpPages_t::Draw(Velm::Graphics* g) { DrawPage(page, g); }

void HelpPages_t::DrawPage(int index, Velm::Graphics* g) {
    // An index outside the loaded pages draws nothing.
    if (index < 0 || index >= GetPageCount()) {
        return;
    }
    const HelpPage_t& shown = *pages[static_cast<size_t>(index)];
    const Profile_t* profile = ProfileManager_t::Instance()->GetCurrentProfile();
    // With no current profile, an empty name is filled into the texts.
    const std::string name = profile != nullptr ? profile->name : std::string();
    for (const HelpTextItem_t& item : shown.texts) {
        g->SetFont(item.font != nullptr ? item.font : Velm::FONT_DEFAULT);
        g->SetColor(item.colour);
        const std::string text = FormatHelpText(TextTable_t::Instance()->Lookup(item.key), name);
        g->WriteWordWrapped(Velm::Rect(item.x, item.y, item.w, item.h), text, -1, item.justification);
    }
    // Pictures are drawn after the texts, so they cover any text they overlap.
    for (const auto& picture : shown.pictures) {
        picture->Draw(g, 255.0f);
    }
}

void HelpPages_t::Clear() {
    pages.clear();
    page = 0;
}

bool HelpPages_t::IsSafeHelpText(const std::string& text) {
    int names = 0;
    // The scan looks at '%' pairs. "%%" and "%s" each consume two characters, and any other '%'
    // (including one at the very end) makes the text unsafe. For example, "Hi %s, 100%%" passes,
    // "50%" fails, and "%s and %s" fails on the count of names.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            continue;
        }
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (next == 's') {
            names += 1;
        } else if (next != '%') {
            return false;
        }
        i += 1;
    }
    return names <= 1;
}

std::string HelpPages_t::FormatHelpText(const std::string& text, const std::string& playerName) {
    // Only text that passes the check is formatted, with the player name as its single argument.
    // Any other text is returned unchanged.
    return IsSafeHelpText(text) ? Velm::FormatText(text, {playerName}) : text;
}
