/*
 * Reads typed values from one INI section, logging each bad one with its file and section. Every
 * getter fetches the string through IniSection_t and trims it. Int and Colour both go through
 * Number, which parses with ReadWholeNumber and checks the range. Coordinate and Size are Int with
 * a fixed range or a clamp, and RectValue parses its four fields itself. A failure sets the sticky
 * mFailed flag but still returns the default, so callers read every key and check Failed once at
 * the end.
 */
#include "game/shell/ui/UiValueReader.h"

#include <climits>
#include <vector>

#include "engine/util/ComString.h"
#include "engine/util/IniFile.h"
#include "game/shell/DataNumbers.h"
#include "platform/DebugOutput.h"
#include "resources/base/StringUtils.h"

namespace Velm {

// Every UI message carries the "ui: " prefix and its own line end.
void UiLog(const std::string& text) { plat::DebugOutput("ui: " + text + "\n"); }

UiValueReader::UiValueReader(const IniSection_t& section, const std::string& origin, const std::string& sectionName)
        : mSection(section), mOrigin(origin), mSectionName(sectionName) {}

std::string UiValueReader::String(const char* key) const {
    std::string value;
    // The default "" makes an absent key and an empty value look alike to every getter.
    mSection.GetString(key, "", value);
    return TrimString(value);
}

bool UiValueReader::Has(const char* key) const { return mSection.HasKey(key); }

// With the full int range only non-numbers and values beyond an int fail.
int UiValueReader::Int(const char* key, int defaultValue) { return Int(key, defaultValue, INT_MIN, INT_MAX); }

int UiValueReader::Int(const char* key, int defaultValue, int low, int high) {
    return Number(key, defaultValue, WholeRange::Int, low, high,
                  "out of range " + std::to_string(low) + ".." + std::to_string(high));
}

int UiValueReader::Colour(const char* key) {
    // The Bits32 reading lets hexadecimal or decimal values up to 4294967295 through; the
    // INT_MIN..INT_MAX bounds add no check of their own.
    return Number(key, 0, WholeRange::Bits32, INT_MIN, INT_MAX, "out of range of 32 bits");
}

int UiValueReader::Number(const char* key, int defaultValue, WholeRange range, int low, int high,
                          const std::string& outOfRange) {
    const std::string text = String(key);
    // Empty or absent values give the default with no report and leave mFailed untouched.
    if (text.empty()) return defaultValue;
    int value = 0;
    const WholeNumber read = ReadWholeNumber(text, range, &value);
    if (read == WholeNumber::NotANumber) {
        Report(key, text, "not a number");
    } else if (read == WholeNumber::BeyondRange || value < low || value > high) {
        Report(key, text, outOfRange);
    } else {
        return value;
    }
    // Reached only after a report; the failure stays set for the reader's lifetime.
    mFailed = true;
    return defaultValue;
}

int UiValueReader::Coordinate(const char* key, int defaultValue) {
    return Int(key, defaultValue, -DataNumbers::kMaxCoordinate, DataNumbers::kMaxCoordinate);
}

int UiValueReader::Size(const char* key, int defaultValue, int most) {
    // Out-of-range sizes are clamped, not reported: -5 gives 0 and most+10 gives most. Non-numbers
    // are still reported by Int.
    return DataNumbers::Clamp(Int(key, defaultValue), 0, most);
}

Rect UiValueReader::RectValue(const char* key) {
    const std::string text = String(key);
    if (text.empty()) return Rect();
    std::vector<std::string> fields;
    // Exactly four comma-separated fields are needed: "1,2,3" is reported as not four numbers.
    com_string::Split(text.c_str(), ',', fields);
    int values[4] = {0, 0, 0, 0};
    bool parsed = fields.size() == 4;
    bool beyondRange = false;
    // The loop stops at the first field that is not Read, and beyondRange reflects only that
    // field. "1,99999999999,3,4" is reported as out of range of an int, and "a,2,3,4" as not four
    // numbers.
    for (size_t i = 0; parsed && i < 4; ++i) {
        const WholeNumber read = ReadWholeNumber(TrimString(fields[i]), WholeRange::Int, &values[i]);
        parsed = read == WholeNumber::Read;
        beyondRange = read == WholeNumber::BeyondRange;
    }
    if (beyondRange) {
        Report(key, text, "a number out of range of an int");
        mFailed = true;
        return Rect();
    }
    if (!parsed) {
        Report(key, text, "not four numbers x,y,width,height");
        mFailed = true;
        return Rect();
    }
    // Only x and y are range-checked and rejected. Width and height are clamped without a report,
    // so "10,10,-5,20" gives width 0.
    for (int i = 0; i < 2; ++i) {
        if (values[i] < -DataNumbers::kMaxCoordinate || values[i] > DataNumbers::kMaxCoordinate) {
            Report(key, text, "corner out of range");
            mFailed = true;
            return Rect();
        }
    }
    return Rect(values[0], values[1], DataNumbers::Clamp(values[2], 0, DataNumbers::kScreenWidth),
                DataNumbers::Clamp(values[3], 0, DataNumbers::kScreenHeight));
}

void UiValueReader::Report(const char* key, const std::string& value, const std::string& problem) const {
    // Messages read: file [section] key "name" = "value": problem.
    UiLog(Context() + " key \"" + key + "\" = \"" + value + "\": " + problem);
}

std::string UiValueReader::Context() const { return mOrigin + " [" + mSectionName + "]"; }

}  // namespace Velm
