#include "platform/TextEncoding.h"

#include <cstdint>

namespace plat {
namespace {

// Code points of bytes 0x80..0x9F; the rest of the code page equals Latin-1.
const uint16_t kHighControls[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr uint32_t kReplacementCharacter = 0xFFFD;

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The byte for a code point, or -1 when code page 1252 has none.
int ByteFor(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == cp) return 0x80 + i;
    }
    return -1;
}

// The length (2 to 4) of the valid UTF-8 multi-byte sequence that starts at text[at], its
// character in *cp; 0 when none starts there (an ASCII byte, a continuation byte, an invalid
// lead, a truncated sequence, an overlong form, a surrogate or a value past U+10FFFF).
size_t MultiByteSequenceAt(const std::string& text, size_t at, uint32_t* cp) {
    const uint8_t lead = static_cast<uint8_t>(text[at]);
    size_t length;
    uint32_t value;
    uint32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - at < length) return 0;
    for (size_t k = 1; k < length; ++k) {
        const uint8_t next = static_cast<uint8_t>(text[at + k]);
        if ((next & 0xC0) != 0x80) return 0;
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *cp = value;
    return length;
}

}  // namespace

std::string Cp1252ToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        uint8_t b = static_cast<uint8_t>(c);
        AppendUtf8(out, (b >= 0x80 && b < 0xA0) ? kHighControls[b - 0x80] : b);
    }
    return out;
}

std::string Utf8ToCp1252(const std::string& text, char replacement) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const uint8_t lead = static_cast<uint8_t>(text[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        uint32_t cp = 0;
        const size_t length = MultiByteSequenceAt(text, i, &cp);
        if (length == 0) {
            out += replacement;  // each byte of a malformed sequence on its own
            ++i;
            continue;
        }
        const int byte = ByteFor(cp);
        out += byte < 0 ? replacement : static_cast<char>(byte);
        i += length;
    }
    return out;
}

std::string TextForDisplay(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        long cp = -1;
        const size_t length = Utf8CharAt(text, i, &cp);
        if (cp >= 0) {
            out.append(text, i, length);
        } else {
            // A byte that starts no UTF-8 character, read as code page 1252.
            const uint8_t b = static_cast<uint8_t>(text[i]);
            uint32_t shown = b;
            if (b < 0xA0) {
                shown = kHighControls[b - 0x80];
                // The undefined bytes map to C1 controls, which show as nothing.
                if (shown < 0xA0) shown = kReplacementCharacter;
            }
            AppendUtf8(out, shown);
        }
        i += length;
    }
    return out;
}

std::string SystemText(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        long cp = -1;
        const size_t length = Utf8CharAt(bytes, i, &cp);
        if (cp < 0) {
            AppendUtf8(out, kReplacementCharacter);
        } else {
            out.append(bytes, i, length);
        }
        i += length;
    }
    return out;
}

size_t Utf8CharAt(const std::string& text, size_t at, long* codePoint) {
    const uint8_t lead = static_cast<uint8_t>(text[at]);
    uint32_t cp = lead;
    const size_t length = lead < 0x80 ? 1 : MultiByteSequenceAt(text, at, &cp);
    if (codePoint != nullptr) *codePoint = length == 0 ? -1 : static_cast<long>(cp);
    return length == 0 ? 1 : length;
}

}  // namespace plat
