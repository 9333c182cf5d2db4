#pragma once

#include <cstdarg>
#include <string>

namespace Velm {

// Byte strings are std::string; wide strings hold one 16-bit character per
// wchar_t. The framework's text-string type is the byte string.

std::string StringToUpper(const std::string& text);
std::string StringToLower(const std::string& text);
// Each byte becomes one wide character of the same unsigned value (no code page).
std::wstring StringToWideString(const std::string& text);
// Characters up to 0xFF become one byte each; any other character makes the
// whole result empty, as the C locale's conversion fails on it.
std::string WideStringToString(const std::wstring& text);
std::string StringToText(const std::string& text);
std::wstring TextToWideString(const std::string& text);
std::string WideStringToText(const std::wstring& text);
std::string TrimString(const std::string& text);
// Index of the first case-insensitive occurrence of pattern in text, or -1.
int FindNoCase(const char* text, const char* pattern);

// The numbers the strict reader takes: an int, or a 32-bit pattern such as an 0xAARRGGBB
// colour, which a decimal number may also write above the int range.
enum class WholeRange { Int, Bits32 };
// What the strict reader made of a text.
enum class WholeNumber { Read, NotANumber, BeyondRange };

// The one strict reader of whole numbers: an optional '-', then decimal digits, or "0x" or
// "0X" and hexadecimal digits of either case, and nothing else (no blank, no '+'): "", "-",
// "0x" and "12a" are no number. A hexadecimal number may use all 32 bits and keeps them
// ("0xFFFFFFFF" is -1, "-0x10" is -16); a decimal one must fit an int, or with Bits32 may
// also lie above it up to 4294967295 and gives those bits ("4294967196" is 0xFFFFFF9C). A
// negative number goes down to INT_MIN. A number of this form beyond its range is
// BeyondRange, never wrapped. *value is 0 unless the text is Read.
WholeNumber ReadWholeNumber(const std::string& text, WholeRange range, int* value);
// ReadWholeNumber of an int: false and 0 for anything but a number in range.
bool StringToInt(const std::string& text, int* value);
// ReadWholeNumber of a 32-bit pattern: false and 0 for anything but a number in range.
bool StringTo32Bits(const std::string& text, int* value);
// Strict "[-]digits[.digits]" parser with no exponent; false and 0 otherwise.
bool StringToDouble(const std::string& text, double* value);
// Decimal text with a ',' before every group of three digits from the right.
std::string FormatThousands(int value);

std::string FormatString(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;
std::string FormatStringV(const char* format, va_list args);

// Symbolic name of a DirectDraw, Direct3D or DirectSound result code, or the
// code in lower-case hexadecimal when it is not one of the known ones.
std::string GetDirectXErrorName(long result);

// There is no Windows family on this platform: never the 9x family, and the
// behaviour of the newer systems everywhere.
bool IsWindows9x();
bool IsWindowsVistaOrLater();

// A display aspect ratio, always stored reduced; a new ratio is 1/1.
class Ratio {
public:
    Ratio() : mNumerator(1), mDenominator(1) {}
    Ratio(int numerator, int denominator) { Set(numerator, denominator); }
    void Set(int numerator, int denominator);
    bool operator==(const Ratio& other) const {
        return mNumerator == other.mNumerator && mDenominator == other.mDenominator;
    }
    bool operator!=(const Ratio& other) const { return !(*this == other); }

    int mNumerator;
    int mDenominator;
};

}  // namespace Velm
