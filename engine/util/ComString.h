#pragma once

#include <string>
#include <vector>

// Small C-string tools shared by the engine's text readers (INI files, sprite,
// animation, particle and sound-description files). A "blank" is the space
// character only; a tab is not a blank here.
//
// Every pointer these functions return points into the buffer they were given
// (changed in place), never into a new allocation, except Duplicate and the
// strings that Split appends.
namespace com_string {

// A heap copy made with malloc (release it with free); null for null.
char* Duplicate(const char* text);

// Overwrites trailing blanks with NULs and returns the first non-blank
// character. Null gives null; an all-blank string gives its terminating NUL.
char* TrimBlanks(char* text);

// Stores the string's start in *token, ends the token at the first delimiter
// (overwritten with a NUL) and returns the character after it. When the string
// has no delimiter, returns its terminating NUL; an empty or null string gives
// null.
char* CutAtDelimiter(char* text, char** token, char delimiter);

// Splits a list value such as "1, 2,3" or "x,y;x,y" at the delimiter into
// trimmed, non-empty pieces. The vector is emptied first; returns its size.
int Split(const char* text, char delimiter, std::vector<std::string>& out);

// Numbers of the data files, read as the C library's scanf and atoi read them but never
// wrapped: a number beyond its type's range is refused, as text that is no number is.

// A decimal number at text, read as scanf's "%d" reads it (white space, an optional sign,
// digits), and text moved past it. False, with text and value unchanged, when there are no
// digits or when the number lies outside low .. high.
bool ScanInRange(const char*& text, long long low, long long high, long long* value);
// ScanInRange over the int range (where scanf would wrap).
bool ScanInt(const char*& text, int* value);
// sscanf (text, "%d<separator>%d...") for count numbers: how many were read before the first
// that is missing, malformed or beyond the int range; only those are written.
int ScanInts(const std::string& text, char separator, int* values, int count);
// The leading decimal number of the text as atoi reads it, but 0, as for no number, when it
// lies outside low .. high; LeadingIntOrZero over the int range.
long long LeadingOrZero(const std::string& text, long long low, long long high);
int LeadingIntOrZero(const std::string& text);
// A hexadecimal number as scanf's "%x" reads it (white space, an optional sign and "0x",
// hex digits); false, value unchanged, without digits or beyond 32 bits.
bool ScanHex(const std::string& text, unsigned* value);

}  // namespace com_string
