/*
 * Turns a BoxRequest into a row of netstrings and back, and a BoxAnswer into its one line and
 * back. Request decoding is strict: a field cut short, a number out of its range, more than
 * kMaxButtons buttons or any bytes after the owner give nothing at all. Answer decoding reads
 * whole lines: a "lost" line wins wherever it stands, otherwise the first well-formed "answer" or
 * "failed" line counts and later ones are skipped.
 */
#include "platform/BoxRequest.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <sstream>

namespace plat {
namespace {

// No texts longer than this (a box's text is at most a crash report).
constexpr size_t kMaxField = 16 * 1024 * 1024;
// A larger count is refused before any button is read, so a bad count cannot make the loop read
// on.
constexpr long kMaxButtons = 64;

void PutField(std::string* out, const std::string& field) {
    *out += std::to_string(field.size());
    *out += ':';
    *out += field;
    *out += ',';
}

// Reads the netstring at *at; false when there is none whole.
bool TakeField(const std::string& bytes, size_t* at, std::string* field) {
    // The length is checked after each digit, so it never passes kMaxField and cannot overflow.
    // E.g. "3:abc," at 0 gives "abc" and leaves *at at 6.
    size_t length = 0;
    size_t i = *at;
    const size_t digitsStart = i;
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9') {
        length = length * 10 + static_cast<size_t>(bytes[i] - '0');
        if (length > kMaxField) return false;
        ++i;
    }
    if (i == digitsStart || i - digitsStart > 9 || i >= bytes.size() || bytes[i] != ':') return false;
    ++i;
    // Compared as bytes left after the colon, so neither the check nor the comma's index can reach
    // past the end.
    if (bytes.size() - i < length + 1 || bytes[i + length] != ',') return false;
    *field = bytes.substr(i, length);
    *at = i + length + 1;
    return true;
}

bool ToLong(const std::string& text, long* value) {
    // Twelve characters hold a sign and any 32-bit value; the whole text must be the number ("12x"
    // fails), and errno catches values past long's range.
    if (text.empty() || text.size() > 12) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size()) return false;
    *value = v;
    return true;
}

// "<id>" or "<id> <time>": the button's id, and the X server's time of the answer (a 32-bit
// count of milliseconds; 0 when the line has none).
bool TakeAnswer(const std::string& words, long* id, unsigned long* time) {
    const size_t space = words.find(' ');
    long t = 0;
    // Without a space, substr takes the whole text: "-1" gives id -1 and time 0, "3 1000" gives id
    // 3 and time 1000.
    if (!ToLong(words.substr(0, space), id) || *id < INT_MIN || *id > INT_MAX) return false;
    if (space != std::string::npos && (!ToLong(words.substr(space + 1), &t) || t < 0 || t > UINT32_MAX)) return false;
    *time = static_cast<unsigned long>(t);
    return true;
}

bool TakeInt(const std::string& bytes, size_t* at, long low, long high, long* value) {
    std::string field;
    return TakeField(bytes, at, &field) && ToLong(field, value) && *value >= low && *value <= high;
}

}  // namespace

std::string EncodeBoxRequest(const BoxRequest& request) {
    std::string out;
    PutField(&out, std::to_string(request.flags));
    PutField(&out, request.caption);
    PutField(&out, request.text);
    PutField(&out, std::to_string(request.buttons.size()));
    for (const BoxRequest::Button& button : request.buttons) {
        PutField(&out, std::to_string(button.flags));
        PutField(&out, std::to_string(button.id));
        PutField(&out, button.label);
    }
    PutField(&out, std::to_string(request.owner));
    return out;
}

std::optional<BoxRequest> DecodeBoxRequest(const std::string& bytes) {
    BoxRequest request;
    size_t at = 0;
    long flags = 0;
    long count = 0;
    // Fields are taken in the order EncodeBoxRequest puts them.
    if (!TakeInt(bytes, &at, 0, UINT_MAX, &flags) || !TakeField(bytes, &at, &request.caption) ||
        !TakeField(bytes, &at, &request.text) || !TakeInt(bytes, &at, 0, kMaxButtons, &count))
        return std::nullopt;
    request.flags = static_cast<unsigned>(flags);
    for (long i = 0; i < count; ++i) {
        BoxRequest::Button button;
        long buttonFlags = 0;
        long id = 0;
        if (!TakeInt(bytes, &at, 0, UINT_MAX, &buttonFlags) || !TakeInt(bytes, &at, INT_MIN, INT_MAX, &id) ||
            !TakeField(bytes, &at, &button.label))
            return std::nullopt;
        button.flags = static_cast<unsigned>(buttonFlags);
        button.id = static_cast<int>(id);
        request.buttons.push_back(std::move(button));
    }
    long owner = 0;
    // Any byte after the owner field makes the whole request invalid.
    if (!TakeInt(bytes, &at, 0, UINT32_MAX, &owner) || at != bytes.size()) return std::nullopt;
    request.owner = static_cast<unsigned long>(owner);
    return request;
}

std::string EncodeBoxAnswer(const BoxAnswer& answer) {
    switch (answer.kind) {
        case BoxAnswer::Kind::Answered: {
            std::string line = "answer " + std::to_string(answer.buttonId);
            // A time of 0 is left out; the decoder reads a missing time as 0, so both forms mean
            // the same.
            if (answer.time != 0) line += " " + std::to_string(answer.time);
            return line + "\n";
        }
        case BoxAnswer::Kind::Failed: {
            std::string why = answer.why;
            // Line ends in the reason would split the answer into lines the decoder reads on their
            // own.
            for (char& c : why) {
                if (c == '\n' || c == '\r') c = ' ';
            }
            return "failed " + why + "\n";
        }
        case BoxAnswer::Kind::Lost: return kBoxLostLine;
        case BoxAnswer::Kind::NoAnswer: break;
    }
    // NoAnswer writes no line, which decodes back to NoAnswer.
    return std::string();
}

BoxAnswer DecodeBoxAnswer(const std::string& bytes) {
    BoxAnswer result;
    std::istringstream lines(bytes);
    std::string line;
    size_t consumed = 0;
    while (std::getline(lines, line)) {
        // getline also returns a last line that has no '\n'; "answer 2" alone (8 bytes) gives
        // consumed 9 and is dropped as cut short.
        consumed += line.size() + 1;
        // A line without its end was cut short.
        if (consumed > bytes.size()) break;
        if (line == "lost") {
            BoxAnswer lost;
            lost.kind = BoxAnswer::Kind::Lost;
            return lost;
        }
        // Once an answer or failure is taken, later lines are read only for "lost".
        if (result.kind != BoxAnswer::Kind::NoAnswer) continue;
        long id = 0;
        unsigned long time = 0;
        // A prefix test; "answer x" matches neither branch and is skipped, so a later valid line
        // can still answer.
        if (line.rfind("answer ", 0) == 0 && TakeAnswer(line.substr(7), &id, &time)) {
            result.kind = BoxAnswer::Kind::Answered;
            result.buttonId = static_cast<int>(id);
            result.time = time;
        } else if (line.rfind("failed ", 0) == 0) {
            result.kind = BoxAnswer::Kind::Failed;
            result.why = line.substr(7);
        }
    }
    return result;
}

}  // namespace plat
