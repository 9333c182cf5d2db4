/*
 * Plain string helpers for the resource code: case changes and trimming, byte-for-code-unit
 * conversion between narrow and wide strings, case-insensitive search, strict integer and decimal
 * parsing, thousands grouping, printf-style formatting into std::string, fraction reduction and
 * fixed answers to Windows version queries. The functions hold no shared state; the Text variants
 * forward to the narrow or wide conversions.
 */
#include "resources/base/StringUtils.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace Velm {

std::string StringToUpper(const std::string& text) {
    std::string out(text);
    // The cast to unsigned char keeps bytes above 127 from reaching toupper as negative values,
    // which the C library does not allow.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string StringToLower(const std::string& text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::wstring StringToWideString(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    // Each byte becomes the wide character with the same value 0 to 255; no multibyte decoding
    // takes place.
    for (char c : text) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return out;
}

std::string WideStringToString(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        // One character above 0xFF makes the whole result empty rather than partly converted.
        if (static_cast<unsigned long>(c) > 0xFF) return std::string();
        out.push_back(static_cast<char>(c));
    }
    return out;
}

std::string StringToText(const std::string& text) { return text; }

std::wstring TextToWideString(const std::string& text) { return StringToWideString(text); }

std::string WideStringToText(const std::wstring& text) { return WideStringToString(text); }

std::string TrimString(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    // Text made only of white space gives "".
    return text.substr(begin, end - begin);
}

int FindNoCase(const char* text, const char* pattern) {
    // Returns the index of the first case-insensitive match, e.g. 2 for "Hello" and "LL"; an empty
    // pattern matches at 0 in non-empty text, and empty text always gives -1.
    if (text == nullptr || pattern == nullptr) return -1;
    for (int i = 0; text[i] != '\0'; ++i) {
        int k = 0;
        while (text[i + k] != '\0' && pattern[k] != '\0' &&
               std::tolower(static_cast<unsigned char>(text[i + k])) ==
                       std::tolower(static_cast<unsigned char>(pattern[k])))
            ++k;
        if (pattern[k] == '\0') return i;
    }
    return -1;
}

WholeNumber ReadWholeNumber(const std::string& text, WholeRange range, int* value) {
    *value = 0;
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) i = 1;
    uint64_t base = 10;
    // Only a leading '-' is allowed, never '+' or white space; "0x" or "0X" after it switches to
    // hex, so "-0x10" gives -16.
    if (text.size() >= i + 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A lone "-" or "0x" has no digits and is NotANumber.
    if (i >= text.size()) return WholeNumber::NotANumber;
    // Every character is checked; the magnitude stops growing once it is beyond 32 bits.
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        uint64_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint64_t>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = static_cast<uint64_t>(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = static_cast<uint64_t>(c - 'A' + 10);
        } else {
            return WholeNumber::NotANumber;
        }
        // Capping keeps the 64-bit accumulator from overflowing: it never exceeds 0xFFFFFFFF * 16
        // + 15.
        if (magnitude <= 0xFFFFFFFFull) magnitude = magnitude * base + digit;
    }
    const uint64_t least = static_cast<uint64_t>(INT_MAX) + 1;  // the magnitude of INT_MIN
    // Hex and Bits32 accept up to 0xFFFFFFFF, which the cast below wraps, so "0xFFFFFFFF" gives
    // -1; decimal Int stops at INT_MAX, while a negative number may reach 2147483648 so
    // "-2147483648" gives INT_MIN.
    const uint64_t most = base == 16 || range == WholeRange::Bits32 ? 0xFFFFFFFFull : static_cast<uint64_t>(INT_MAX);
    if (negative ? magnitude > least : magnitude > most) return WholeNumber::BeyondRange;
    *value = negative ? static_cast<int>(-static_cast<long long>(magnitude))
                      : static_cast<int>(static_cast<uint32_t>(magnitude));
    return WholeNumber::Read;
}

bool StringToInt(const std::string& text, int* value) {
    return ReadWholeNumber(text, WholeRange::Int, value) == WholeNumber::Read;
}

bool StringTo32Bits(const std::string& text, int* value) {
    return ReadWholeNumber(text, WholeRange::Bits32, value) == WholeNumber::Read;
}

// Accepts an optional '-', digits and one optional '.' with more digits; no '+', exponent or white
// space, and "5." and ".5" both read. Fraction digits are added with repeated 0.1 steps, so
// results can differ from strtod in the last bits.
bool StringToDouble(const std::string& text, double* value) {
    *value = 0;
    if (text.empty()) return false;
    double v = 0;
    size_t i = 0;
    bool negative = false;
    if (text[0] == '-') {
        negative = true;
        i = 1;
    }
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') break;
        if (c < '0' || c > '9') {
            *value = 0;
            return false;
        }
        v = v * 10 + (c - '0');
    }
    if (i < text.size()) {
        double factor = 0.1;
        for (++i; i < text.size(); ++i) {
            const char c = text[i];
            if (c < '0' || c > '9') {
                *value = 0;
                return false;
            }
            v += (c - '0') * factor;
            factor *= 0.1;
        }
    }
    *value = negative ? -v : v;
    return true;
}

std::string FormatThousands(int value) {
    if (value == 0) return "0";
    const bool negative = value < 0;
    // Negating as unsigned lets INT_MIN work, since its magnitude 2147483648 fits an unsigned int.
    unsigned int v = negative ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
    std::string out;
    int digits = 0;
    while (v > 0) {
        // A comma goes before every third digit counting from the right: 1234567 gives "1,234,567"
        // and -1000 gives "-1,000".
        if (digits > 0 && digits % 3 == 0) out.insert(out.begin(), ',');
        out.insert(out.begin(), static_cast<char>('0' + v % 10));
        v /= 10;
        ++digits;
    }
    if (negative) out.insert(out.begin(), '-');
    return out;
}

std::string FormatString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = FormatStringV(format, args);
    va_end(args);
    return out;
}

std::string FormatStringV(const char* format, va_list args) {
    char small[160];
    va_list copy;
    // vsnprintf consumes the list it is given, so each call gets its own copy and args stays
    // usable for the second pass.
    va_copy(copy, args);
    int needed = std::vsnprintf(small, sizeof(small), format, copy);
    va_end(copy);
    if (needed < 0) return std::string();
    // Texts under 160 bytes are taken from the stack buffer without a second formatting pass.
    if (needed < static_cast<int>(sizeof(small))) return std::string(small, static_cast<size_t>(needed));

    // Grow by doubling as the classic routine does, but stop at the first size
    // that fits; a text that still does not fit at the last size is cut there.
    size_t size = sizeof(small);
    while (size <= static_cast<size_t>(needed) && size < 1000000) size *= 2;
    // Example: needed = 500 doubles 160 to 320 to 640; sizes stop at 1,310,720, so at most
    // 1,310,719 characters are kept.
    std::vector<char> big(size);
    va_copy(copy, args);
    std::vsnprintf(big.data(), size, format, copy);
    va_end(copy);
    const size_t length = std::min(static_cast<size_t>(needed), size - 1);
    return std::string(big.data(), length);
}

void Ratio::Set(int numerator, int denominator) {
    int a = numerator;
    int b = denominator;
    // Euclid's algorithm leaves the greatest common divisor in a: Set(6, 4) stores 3/2, Set(0, 5)
    // stores 0/1 and Set(5, 0) stores 1/0.
    while (b != 0) {
        const int t = a % b;
        a = b;
        b = t;
    }
    if (a == 0) {
        // Both zero: keep the values as given rather than divide by zero.
        mNumerator = numerator;
        mDenominator = denominator;
        return;
    }
    mNumerator = numerator / a;
    mDenominator = denominator / a;
}

// Fixed answers: the system is always reported as Vista or later and never as 9x.
bool IsWindows9x() { return false; }

bool IsWindowsVistaOrLater() { return true; }

}  // namespace Velm
