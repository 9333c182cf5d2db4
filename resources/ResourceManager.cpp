/*
 * Reads an XML resource manifest, from a file or an in-memory buffer, into three id-keyed maps of
 * image, sound and font records plus per-group lists of those records. ParseResourcesFile or
 * ParseResourcesBuffer builds a fresh XMLParser, ParseManifest looks for the ResourceManifest
 * root, DoParseResources walks each Resources section as a group, and ParseResources hands each
 * child element to the parser for its kind, and those register through ParseCommonResource.
 * SetDefaults elements change the path and id prefix applied to the entries after them. Fail keeps
 * only the first error with its place in the XML, and each parse step returns false after it so
 * the walk unwinds.
 */
#include "resources/ResourceManager.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "resources/ResourceImageSource.h"
#include "resources/XMLParser.h"
#include "resources/XMLSectionReader.h"
#include "resources/base/Paths.h"
#include "resources/base/StringUtils.h"

namespace Velm {

namespace {

using Attributes = std::map<std::string, std::string>;

// True when the attribute is present, whatever its value; the image and font flags below are
// switched on by presence alone.
bool Has(const Attributes& attributes, const char* name) { return attributes.find(name) != attributes.end(); }

// Null when absent, so callers can tell a missing attribute from an empty one.
const std::string* Find(const Attributes& attributes, const char* name) {
    auto it = attributes.find(name);
    return it != attributes.end() ? &it->second : nullptr;
}

// Like atoi, but out-of-range text is clamped rather than wrapped: "99999999999" gives INT_MAX,
// "12px" gives 12, and text with no leading digits gives 0.
int AtoI(const std::string& text) {
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::max<long>(std::min<long>(value, 0x7FFFFFFF), -0x7FFFFFFF - 1));
}

// "%d": white space, a sign and digits, the rest ignored; false without digits and for a
// number beyond the int range, which the runtime would wrap.
bool ScanInt(const std::string& text, int* value) {
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long number = std::strtoll(start, &end, 10);
    // end == start means no digits were consumed; errno is cleared just before so a stale ERANGE
    // from an earlier call cannot fail this one.
    if (end == start || errno == ERANGE || number < INT_MIN || number > INT_MAX) return false;
    *value = static_cast<int>(number);
    return true;
}

// "%x": white space, a sign, "0x" and hex digits; false without digits and beyond 32 bits.
bool ScanHex(const std::string& text, unsigned* value) {
    const char* start = text.c_str();
    while (std::isspace(static_cast<unsigned char>(*start))) ++start;
    const bool negative = *start == '-';
    if (*start == '-' || *start == '+') ++start;
    // Requiring a digit here keeps strtoull from accepting a second sign or white space after the
    // first sign.
    if (!std::isxdigit(static_cast<unsigned char>(*start))) return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long number = std::strtoull(start, &end, 16);
    // Past the range check a leading minus wraps like unsigned negation, so "-1" gives 0xFFFFFFFF.
    if (end == start || errno == ERANGE || number > 0xFFFFFFFFull) return false;
    *value = negative ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number);
    return true;
}

// "1,2,3": each item read like atoi.
std::vector<int> IntList(const std::string& text) {
    std::vector<int> out;
    size_t start = 0;
    for (;;) {
        // Every piece yields one entry, so "" gives {0}, "1,,2" gives {1, 0, 2} and a trailing
        // comma adds a final 0.
        const size_t comma = text.find(',', start);
        out.push_back(AtoI(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// The error of a count attribute above its limit.
std::string TooMany(const char* attribute, int limit) {
    // For example, "rows" with a limit of 64 gives "Too many rows (at most 64).".
    return std::string("Too many ") + attribute + " (at most " + std::to_string(limit) + ").";
}

std::string WithoutTrailingSeparator(const std::string& text) {
    // Only one separator is dropped: "a//" becomes "a/".
    if (!text.empty() && (text.back() == '/' || text.back() == '\\')) return text.substr(0, text.size() - 1);
    return text;
}

// ASCII only and independent of the C locale, so the ordering below does not change with locale
// settings.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

}  // namespace

// Compares byte by byte after ASCII lowercasing, as unsigned so bytes above 127 sort after
// letters; when one name is a case-insensitive prefix of the other, the shorter sorts first.
// Example: "Abc" < "abcd" is true, while "ABC" and "abc" are equivalent, neither less than the
// other.
bool ResourceManager::NameLessNoCase::operator()(const std::string& a, const std::string& b) const {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char ca = static_cast<unsigned char>(Lower(a[i]));
        const unsigned char cb = static_cast<unsigned char>(Lower(b[i]));
        if (ca != cb) return ca < cb;
    }
    return a.size() < b.size();
}

// The manager starts with its own memory image cache as the image source; mOwnImageCache keeps
// that cache alive for the manager's lifetime.
ResourceManager::ResourceManager(VelmAppBase* app) : mApp(app), mOwnImageCache(new MemoryImageCache) {
    mImageSource = mOwnImageCache.get();
}

ResourceManager::~ResourceManager() {
    // Loaded objects go before the image cache they may come from.
    DestroyResourceMap(mImageMap);
    DestroyResourceMap(mSoundMap);
    DestroyResourceMap(mFontMap);
    // Group lists hold raw pointers to records owned by the maps, so clearing them frees nothing.
    mResGroupMap.clear();
}

const ResourceManager::ImageRes* ResourceManager::GetImageRes(const std::string& id) const {
    auto it = mImageMap.find(id);
    // The static_cast holds because mImageMap is filled only by ParseImageResource, which stores
    // an ImageRes; the sound and font maps are paired with their own types the same way.
    return it != mImageMap.end() ? static_cast<const ImageRes*>(it->second.get()) : nullptr;
}

const ResourceManager::SoundRes* ResourceManager::GetSoundRes(const std::string& id) const {
    auto it = mSoundMap.find(id);
    return it != mSoundMap.end() ? static_cast<const SoundRes*>(it->second.get()) : nullptr;
}

const ResourceManager::FontRes* ResourceManager::GetFontRes(const std::string& id) const {
    auto it = mFontMap.find(id);
    return it != mFontMap.end() ? static_cast<const FontRes*>(it->second.get()) : nullptr;
}

const ResourceManager::ResList* ResourceManager::GetGroupList(const std::string& group) const {
    auto it = mResGroupMap.find(group);
    // A pointer into the group map, or null for an unknown group.
    return it != mResGroupMap.end() ? &it->second : nullptr;
}

bool ResourceManager::Fail(const std::string& message) {
    // Only the first failure is recorded; later calls, including those made while the parse
    // unwinds, leave mError unchanged.
    if (!mHasFailed) {
        mHasFailed = true;
        mError = message + XMLErrorPlace(mXMLParser.get());
    }
    // Always false, so callers can write return Fail(...).
    return false;
}

bool ResourceManager::ParseResourcesFile(const std::string& fileName) {
    mXMLParser = std::make_unique<XMLParser>();
    // A missing file is recorded but parsing still goes through ParseManifest; any later error is
    // dropped because the first one is kept, and the call returns false.
    if (!mXMLParser->OpenFile(fileName)) Fail("Resource file not found: " + fileName);
    return ParseManifest();
}

bool ResourceManager::ParseResourcesBuffer(const std::string& bytes, const std::string& origin) {
    mXMLParser = std::make_unique<XMLParser>();
    mXMLParser->SetBytesSource(bytes, origin);
    return ParseManifest();
}

bool ResourceManager::ParseManifest() {
    // Reads up to the first start tag; the manifest is accepted only if that tag is
    // ResourceManifest.
    while (!mXMLParser->HadError()) {
        XMLElement element;
        if (!mXMLParser->NextElement(&element)) {
            if (mXMLParser->HadError()) Fail(mXMLParser->GetErrorText());
            break;
        }
        if (element.mType == XMLElement::TYPE_START) {
            if (element.mValue == "ResourceManifest") return DoParseResources();
            break;
        }
    }
    Fail("Expecting ResourceManifest tag");
    // DoParseResources still runs so the parser is released and the group pointer cleared; with
    // the failure already recorded it returns false.
    return DoParseResources();
}

bool ResourceManager::NextInner(XMLElement& element) {
    // Errors found by the helper go through Fail so they land in mError like the manager's own.
    return NextInnerXMLElement(*mXMLParser, element, [this](const std::string& message) { Fail(message); });
}

bool ResourceManager::DoParseResources() {
    if (mXMLParser != nullptr)
        ReadXMLSections(
                *mXMLParser, "Resources",
                [this](XMLElement& element) {
                    const std::string* id = Find(element.mAttributes, "id");
                    if (id == nullptr || id->empty()) return Fail("No id specified.");
                    mCurResGroup = *id;
                    // operator[] creates the list on first use, so two Resources sections with the
                    // same id add to one group.
                    mCurResGroupList = &mResGroupMap[mCurResGroup];
                    return ParseResources();
                },
                [this](const std::string& message) { Fail(message); });
    // The parser is dropped once parsing ends, successfully or not, so each ParseResources* call
    // starts from a new one.
    mXMLParser.reset();
    // The list pointer served the parse; no group is being loaded yet.
    mCurResGroupList = nullptr;
    return !mHasFailed;
}

bool ResourceManager::ParseResources() {
    for (;;) {
        XMLElement element;
        if (!NextInner(element)) return false;
        if (element.mType == XMLElement::TYPE_START) {
            bool ok;
            if (element.mValue == "Image")
                ok = ParseImageResource(element);
            else if (element.mValue == "Sound")
                ok = ParseSoundResource(element);
            else if (element.mValue == "Font")
                ok = ParseFontResource(element);
            else if (element.mValue == "SetDefaults")
                ok = ParseSetDefaults(element);
            else
                return Fail("Invalid Section '" + element.mValue + "'");
            if (!ok) return false;
            XMLElement end;
            // A resource element must be closed right after its start tag; anything else inside
            // it, such as a child element, fails here.
            if (!NextInner(end)) return false;
            if (end.mType != XMLElement::TYPE_END) return Fail("Unexpected element found.");
        } else if (element.mType == XMLElement::TYPE_TEXT) {
            return Fail("Element Not Expected '" + element.mValue + "'");
        } else if (element.mType == XMLElement::TYPE_END) {
            // The end tag of the enclosing Resources section ends the group.
            return true;
        }
    }
}

bool ResourceManager::ParseSetDefaults(XMLElement& element) {
    if (const std::string* path = Find(element.mAttributes, "path")) {
        // An empty path resets the default; it must not turn later paths
        // into absolute ones.
        const std::string folder = WithoutTrailingSeparator(*path);
        // Example: path="images\" and path="images" both give "images/", while path="" gives "" so
        // later paths stay relative.
        mDefaultPath = folder.empty() ? std::string() : folder + "/";
    }
    if (const std::string* prefix = Find(element.mAttributes, "idprefix")) {
        // Example: idprefix="IMAGE_/" gives "IMAGE_".
        mDefaultIdPrefix = WithoutTrailingSeparator(*prefix);
    }
    return true;
}

bool ResourceManager::ParseCommonResource(XMLElement& element, std::unique_ptr<BaseRes>& res, ResMap& map) {
    const std::string* path = Find(element.mAttributes, "path");
    if (path == nullptr || path->empty()) return Fail("No path specified.");

    res->mXMLAttributes = element.mAttributes;
    // Paths starting with '!' skip mDefaultPath, and "!program" marks the resource as supplied by
    // the program.
    res->mFromProgram = *path == "!program";
    res->mPath = (*path)[0] == '!' ? *path : mDefaultPath + *path;

    const std::string* id = Find(element.mAttributes, "id");
    // Without an id attribute the id comes from the path's file name; the SetDefaults prefix
    // applies either way, e.g. prefix "IMAGE_" with id "LOGO" gives "IMAGE_LOGO".
    res->mId = mDefaultIdPrefix + (id != nullptr ? *id : GetFileName(res->mPath, true));
    res->mResGroup = mCurResGroup;

    // The slot is claimed first so the record moves into the map only when the id is new; on a
    // duplicate, res stays with the caller and is freed there.
    auto inserted = map.emplace(res->mId, nullptr);
    if (!inserted.second) return Fail("Resource already defined.");
    // After the move the caller's unique_ptr is empty; callers go on through their own raw
    // pointer, which now points at the map-owned record.
    inserted.first->second = std::move(res);
    // When no group list is set, the record is kept in its map only.
    if (mCurResGroupList != nullptr) mCurResGroupList->push_back(inserted.first->second.get());
    return true;
}

bool ResourceManager::ParseImageResource(XMLElement& element) {
    std::unique_ptr<BaseRes> owned(new ImageRes);
    // Taken before the unique_ptr is moved into the map; it stays valid afterwards because the map
    // owns the object.
    ImageRes* res = static_cast<ImageRes*>(owned.get());
    res->mType = ResType_Image;
    if (!ParseCommonResource(element, owned, mImageMap)) return false;

    const Attributes& a = element.mAttributes;
    res->mPalletize = !Has(a, "nopal");
    res->mA4R4G4B4 = Has(a, "a4r4g4b4");
    res->mA8R8G8B8 = Has(a, "a8r8g8b8");
    res->mDDSurface = Has(a, "ddsurface");
    res->mMinimizeSubdivisions = Has(a, "minsubdivide");
    const bool is3D = Is3DAccelerated();
    // nobits always purges; nobits3d and nobits2d purge only under the matching Is3DAccelerated
    // result.
    res->mPurgeBits = Has(a, "nobits") || (Has(a, "nobits3d") && is3D) || (Has(a, "nobits2d") && !is3D);
    // Alpha image paths always get mDefaultPath, even when they start with '!', unlike the main
    // path.
    if (const std::string* v = Find(a, "alphaimage")) res->mAlphaImage = mDefaultPath + *v;
    if (const std::string* v = Find(a, "alphacolor")) {
        unsigned color = 0;
        // An unreadable color leaves mAlphaColor as it was; "FF00FF" and "0xFF00FF" both give
        // 0xFF00FF.
        if (ScanHex(*v, &color)) res->mAlphaColor = color;
    }
    if (const std::string* v = Find(a, "alphagrid")) res->mAlphaGridImage = mDefaultPath + *v;
    if (const std::string* v = Find(a, "variant")) res->mVariant = *v;
    // A grid of 0 cels (a typo) would divide by zero later: at least one. A
    // side of more than kMaxCels is refused: its frame tables could take
    // gigabytes.
    const std::pair<const char*, int*> grid[] = {{"rows", &res->mRows}, {"cols", &res->mCols}};
    for (const auto& side : grid) {
        const std::string* v = Find(a, side.first);
        if (v == nullptr) continue;
        // Example: rows="0" or rows="-2" give 1, while a value above kMaxCels fails the whole
        // manifest.
        const int cels = AtoI(*v);
        if (cels > CelAnimation::kMaxCels) return Fail(TooMany(side.first, CelAnimation::kMaxCels));
        *side.second = std::max(1, cels);
    }

    int animType = CelAnimation::None;
    if (const std::string* v = Find(a, "anim")) {
        // Case-insensitive: "Loop" and "LOOP" both match "loop".
        const std::string word = StringToLower(*v);
        if (word == "none")
            animType = CelAnimation::None;
        else if (word == "once")
            animType = CelAnimation::Once;
        else if (word == "loop")
            animType = CelAnimation::Loop;
        else if (word == "pingpong")
            animType = CelAnimation::PingPong;
        else
            return Fail("Invalid animation type.");
    }
    // The delay, list and begin/end attributes are read only for an animated image and ignored
    // otherwise.
    if (animType != CelAnimation::None) {
        CelAnimation& anim = res->mAnimInfo;
        anim.type = animType;
        const std::string* frameDelay = Find(a, "framedelay");
        // Example: framedelay="5" sets 5; without it the delay is 1.
        anim.frameDelay = frameDelay != nullptr ? AtoI(*frameDelay) : 1;
        const std::pair<const char*, std::vector<int>*> lists[] = {{"perframedelay", &anim.perFrameDelay},
                                                                   {"framemap", &anim.frameMap}};
        for (const auto& list : lists) {
            const std::string* v = Find(a, list.first);
            if (v == nullptr) continue;
            *list.second = IntList(*v);
            // Items are read like atoi, so "10,x,30" gives {10, 0, 30}; the size check comes only
            // after the whole list is parsed.
            if (list.second->size() > static_cast<size_t>(CelAnimation::kMaxFrames)) {
                return Fail(TooMany(list.first, CelAnimation::kMaxFrames));
            }
        }
        const std::string* begin = Find(a, "begindelay");
        const std::string* end = Find(a, "enddelay");
        // Compute gets the larger of the row and column counts, with begin and end delays
        // defaulting to 0.
        anim.Compute(std::max(res->mRows, res->mCols), begin != nullptr ? AtoI(*begin) : 0,
                     end != nullptr ? AtoI(*end) : 0);
    }
    return true;
}

bool ResourceManager::ParseSoundResource(XMLElement& element) {
    std::unique_ptr<BaseRes> owned(new SoundRes);
    SoundRes* res = static_cast<SoundRes*>(owned.get());
    res->mType = ResType_Sound;
    if (!ParseCommonResource(element, owned, mSoundMap)) return false;
    if (const std::string* v = Find(element.mAttributes, "volume")) {
        double volume = 0;
        // sscanf reads a leading number and ignores the rest; text with no number leaves mVolume
        // unchanged.
        if (std::sscanf(v->c_str(), "%lf", &volume) == 1) res->mVolume = volume;
    }
    if (const std::string* v = Find(element.mAttributes, "pan")) {
        int pan = 0;
        // "-50" sets -50, while "abc" or a value past the int range leaves mPanning unchanged.
        if (ScanInt(*v, &pan)) res->mPanning = pan;
    }
    return true;
}

bool ResourceManager::ParseFontResource(XMLElement& element) {
    std::unique_ptr<BaseRes> owned(new FontRes);
    FontRes* res = static_cast<FontRes*>(owned.get());
    res->mType = ResType_Font;
    if (!ParseCommonResource(element, owned, mFontMap)) return false;
    const Attributes& a = element.mAttributes;
    // The font image path is stored as written, without mDefaultPath.
    if (const std::string* v = Find(a, "image")) res->mImagePath = *v;
    if (const std::string* v = Find(a, "tags")) res->mTags = *v;
    res->mBold = Has(a, "bold");
    res->mItalic = Has(a, "italic");
    res->mUnderline = Has(a, "underline");
    res->mShadow = Has(a, "shadow");
    if (const std::string* v = Find(a, "size")) res->mSize = AtoI(*v);
    // The size check applies to mSize after the size attribute, if any, has been read, so a
    // "!sys:" font with no usable size fails.
    if (res->mPath.compare(0, 5, "!sys:") == 0) {
        res->mSysFont = true;
        if (res->mSize < 1) return Fail("SysFont needs point size");
    }
    return true;
}

}  // namespace Velm
