/*
 * Holds the com_string text helpers. Split runs TrimBlanks and CutAtDelimiter over a private
 * malloc copy made by Duplicate, so the caller's text is left unchanged. ScanInRange is the one
 * decimal reader beneath ScanInt, ScanInts and the LeadingOrZero pair, and ScanHex reads
 * hexadecimal on its own.
 */
#include "engine/util/ComString.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace com_string {

char* Duplicate(const char* text) {
    if (text == nullptr) return nullptr;
    const size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(size));
    if (copy != nullptr) std::memcpy(copy, text, size);
    return copy;
}

char* TrimBlanks(char* text) {
    if (text == nullptr) return nullptr;
    while (*text == ' ') ++text;
    char* end = text + std::strlen(text);
    while (end > text && end[-1] == ' ') *--end = '\0';
    return text;
}

char* CutAtDelimiter(char* text, char** token, char delimiter) {
    if (token != nullptr) *token = text;
    if (text == nullptr || *text == '\0') return nullptr;
    char* p = text;
    while (*p != '\0' && *p != delimiter) ++p;
    // With no delimiter left, the NUL itself is returned, which Split's loop takes as the end.
    if (*p == '\0') return p;
    *p = '\0';
    return p + 1;
}

int Split(const char* text, char delimiter, std::vector<std::string>& out) {
    out.clear();
    if (text == nullptr || *text == '\0') return 0;
    char* copy = Duplicate(text);
    // A failed copy gives zero pieces, the same as empty text.
    if (copy == nullptr) return 0;
    char* rest = copy;
    while (rest != nullptr && *rest != '\0') {
        char* token = nullptr;
        rest = CutAtDelimiter(rest, &token, delimiter);
        char* piece = TrimBlanks(token);
        // Pieces that are empty after trimming are dropped, so "a, ,b" gives two pieces.
        if (piece != nullptr && *piece != '\0') out.emplace_back(piece);
    }
    std::free(copy);
    return static_cast<int>(out.size());
}

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

bool ScanInRange(const char*& text, long long low, long long high, long long* value) {
    const char* p = text;
    while (IsSpace(*p)) ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (*p < '0' || *p > '9') return false;
    // Every digit is read; the magnitude stops growing once it is beyond any range.
    constexpr unsigned long long kBeyond = 1ull << 62;
    unsigned long long magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (magnitude < kBeyond) magnitude = magnitude * 10 + static_cast<unsigned long long>(*p - '0');
    }
    if (magnitude >= kBeyond) return false;
    const long long number = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    // Both bounds are inclusive. Checking the signed value means "-5" with the range 0..10 is
    // refused, and text stays where it was.
    if (number < low || number > high) return false;
    *value = number;
    // text moves only on success, so a caller can try another reading at the same spot.
    text = p;
    return true;
}

bool ScanInt(const char*& text, int* value) {
    long long number = 0;
    if (!ScanInRange(text, INT_MIN, INT_MAX, &number)) return false;
    *value = static_cast<int>(number);
    return true;
}

int ScanInts(const std::string& text, char separator, int* values, int count) {
    const char* p = text.c_str();
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            // Exactly one separator must come straight after each number, though ScanInt skips
            // white space after it. With ',', "1, 2" reads two numbers and "1 ,2" reads one.
            if (*p != separator) return i;
            ++p;
        }
        if (!ScanInt(p, &values[i])) return i;
    }
    return count;
}

long long LeadingOrZero(const std::string& text, long long low, long long high) {
    const char* p = text.c_str();
    long long value = 0;
    // Any failure, whether no digits or out of range, gives 0.
    return ScanInRange(p, low, high, &value) ? value : 0;
}

int LeadingIntOrZero(const std::string& text) { return static_cast<int>(LeadingOrZero(text, INT_MIN, INT_MAX)); }

bool ScanHex(const std::string& text, unsigned* value) {
    const char* p = text.c_str();
    while (IsSpace(*p)) ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    // "0x" is skipped only when a hex digit follows, so "0x" alone reads the number 0 and stops at
    // the 'x'.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && std::isxdigit(static_cast<unsigned char>(p[2]))) p += 2;
    if (!std::isxdigit(static_cast<unsigned char>(*p))) return false;
    uint64_t v = 0;
    for (; std::isxdigit(static_cast<unsigned char>(*p)); ++p) {
        const int c = *p;
        // OR-ing with 0x20 folds 'A'..'F' onto 'a'..'f'; for example, 'C' gives 12.
        const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        v = v * 16 + static_cast<uint64_t>(digit);
        // The test runs after every digit, so the 64-bit accumulator never grows past 36 bits
        // before a refusal.
        if (v > 0xFFFFFFFFull) return false;
    }
    // A sign is taken as scanf takes it: "-1" is all 32 bits set.
    *value = negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    return true;
}

}  // namespace com_string
