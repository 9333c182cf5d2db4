#pragma once

// The edges of the strict whole-number reader (Velm::ReadWholeNumber), one table for every
// reader built on it: StringToInt and StringTo32Bits, and the reader of the UI files, are
// each run against it.

#include <climits>
#include <vector>

#include "resources/base/StringUtils.h"

namespace wholenumbertest {

struct Reading {
    Velm::WholeNumber read;
    int value;  // when read
};

struct Edge {
    const char* text;
    Reading asInt;
    Reading as32Bits;
};

inline const std::vector<Edge>& Edges() {
    using N = Velm::WholeNumber;
    const Reading none{N::NotANumber, 0};
    const Reading beyond{N::BeyondRange, 0};
    static const std::vector<Edge> kEdges = {
            {"42", {N::Read, 42}, {N::Read, 42}},
            {"-42", {N::Read, -42}, {N::Read, -42}},
            {"007", {N::Read, 7}, {N::Read, 7}},
            {"00000000000000000042", {N::Read, 42}, {N::Read, 42}},
            {"0x1F", {N::Read, 31}, {N::Read, 31}},
            {"0X1f", {N::Read, 31}, {N::Read, 31}},
            {"0x0000000000FF", {N::Read, 255}, {N::Read, 255}},
            {"-0x10", {N::Read, -16}, {N::Read, -16}},
            // The ends of the int range, and beyond them: refused, never wrapped.
            {"2147483647", {N::Read, INT_MAX}, {N::Read, INT_MAX}},
            {"-2147483648", {N::Read, INT_MIN}, {N::Read, INT_MIN}},
            {"2147483648", beyond, {N::Read, INT_MIN}},
            {"-2147483649", beyond, beyond},
            {"12345678901", beyond, beyond},
            {"99999999999999999999999", beyond, beyond},
            // Colours with alpha use all 32 bits: in hexadecimal always, in decimal as patterns.
            {"4278190335", beyond, {N::Read, static_cast<int>(0xFF0000FFu)}},
            {"4294967196", beyond, {N::Read, -100}},
            {"4294967295", beyond, {N::Read, -1}},
            {"4294967296", beyond, beyond},
            {"0xFFFFFFFF", {N::Read, -1}, {N::Read, -1}},
            {"0x80000000", {N::Read, INT_MIN}, {N::Read, INT_MIN}},
            {"0x100000000", beyond, beyond},
            {"-0x80000000", {N::Read, INT_MIN}, {N::Read, INT_MIN}},
            {"-0x80000001", beyond, beyond},
            // No number: a sign or a prefix without digits, anything around the number.
            {"", none, none},
            {"-", none, none},
            {"0x", none, none},
            {"-0x", none, none},
            {"--1", none, none},
            {"0x-1", none, none},
            {"1x2", none, none},
            {"12a", none, none},
            {"0xg", none, none},
            {"+5", none, none},
            {" 1", none, none},
            {"5 ", none, none},
            {"4294967196junk", none, none},
            {"junk", none, none},
    };
    return kEdges;
}

}  // namespace wholenumbertest
