#pragma once

// Conversion between the program's byte strings, which are Windows-1252 (code page 1252),
// and UTF-8, which the system (window titles, message boxes, text input, file names shown
// to the user) speaks.
//
// Two kinds of text meet in what the program shows. Its own texts (content, literals, what a
// player types) are code page 1252. File names, command-line values, folders from the
// environment and the system's error messages are the system's bytes: UTF-8, or bytes that are
// not valid UTF-8 at all, and they must stay as they are for the files to open. A text shown to
// the user may hold both, e.g. "Demo file not found: " followed by a path. SystemText marks the
// system's piece when it is put into a program text, and TextForDisplay turns the whole into
// UTF-8 for the system to show.

#include <cstddef>
#include <string>

namespace plat {

// Every byte becomes one character. The five bytes that code page 1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same number, as
// Windows converts them, so the conversion back restores them. For the clipboard and
// typed input, where the round trip must hold.
std::string Cp1252ToUtf8(const std::string& text);

// Each character that code page 1252 holds becomes its byte; any other character, and
// each byte of a malformed UTF-8 sequence, becomes `replacement`.
std::string Utf8ToCp1252(const std::string& text, char replacement = '?');

// A program text, which may hold pieces of system text, as UTF-8 for the system to show
// (box texts and their stderr copies, the window title). Each valid UTF-8 multi-byte sequence
// stays as it is: it is system text put into a program text. Every other byte is read as code
// page 1252; the five bytes the code page leaves undefined show as U+FFFD, visibly.
// This holds because the program's own 1252 texts essentially never form a valid UTF-8
// multi-byte sequence: that takes a letter from 0xC2..0xF4 followed by one to three bytes from
// 0x80..0xBF, e.g. the bytes C3 A9 (1252's A with a tilde, then the copyright sign), which then
// show as one e with an acute accent. That is the one trade-off. System pieces go through
// SystemText first, so that none of their stray bytes joins the text after it.
std::string TextForDisplay(const std::string& text);

// A text from the system (a file name, a folder, an error message) made fit to be put into a
// program text that is shown: valid UTF-8 is kept, and each byte that does not belong to a valid
// UTF-8 sequence (a stray continuation byte, a truncated sequence, an overlong form, a
// surrogate, a value past U+10FFFF, 0xF5..0xFF) becomes U+FFFD (EF BF BD). TextForDisplay then
// shows it as written, every byte that was not UTF-8 as a visible replacement character, and no
// stray byte joins a neighbour into another character. Only for showing: the name of a file to
// open stays the system's own bytes.
std::string SystemText(const std::string& bytes);

// The length in bytes of the UTF-8 character at text[at] (at < text.size()), and its code point
// in *codePoint, or -1 there when the byte at `at` starts no character of well-formed UTF-8
// (a stray continuation byte, a lead byte without its continuations, an overlong form, a
// surrogate, past U+10FFFF): that byte is then one character of its own.
size_t Utf8CharAt(const std::string& text, size_t at, long* codePoint = nullptr);

}  // namespace plat
