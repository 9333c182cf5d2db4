#include "game/shell/DataNumbers.h"

#include <climits>
#include <cstdlib>

namespace DataNumbers {

int Clamp(long long value, int low, int high) {
    if (value < low) return low;
    if (value > high) return high;
    return static_cast<int>(value);
}

int AddClamped(int a, int b) { return Clamp(static_cast<long long>(a) + b, INT_MIN, INT_MAX); }

int LeadingInt(const std::string& text) {
    // strtoll saturates at its own range, which is wider than an int's.
    return Clamp(std::strtoll(text.c_str(), nullptr, 10), INT_MIN, INT_MAX);
}

}  // namespace DataNumbers
