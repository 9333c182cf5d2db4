#pragma once

#include "platform/CrtRand.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace Velm {

// While a RandomShuffleHold lives, RandomShuffle on its thread (the generator's state is per
// thread too) leaves every list in its order and draws no number: a look at what the board
// would offer, taken on the side, keeps the sequence a seed replays. Holds nest.
class RandomShuffleHold {
public:
    RandomShuffleHold() { ++Depth(); }
    ~RandomShuffleHold() { --Depth(); }
    RandomShuffleHold(const RandomShuffleHold&) = delete;
    RandomShuffleHold& operator=(const RandomShuffleHold&) = delete;
    static bool Held() { return Depth() > 0; }

private:
    static int& Depth() {
        thread_local int depth = 0;
        return depth;
    }
};

// The board's random shuffle over the C runtime generator (values 0 .. 32767):
// for k from 1 to n - 1, element k is exchanged with element rand() mod (k + 1).
// A list of n elements draws exactly n - 1 numbers, so a seed replays every
// shuffle of a game.
template <typename T>
void RandomShuffle(std::vector<T>& list) {
    if (RandomShuffleHold::Held()) return;
    for (std::size_t k = 1; k < list.size(); ++k) {
        const std::size_t other = static_cast<std::size_t>(plat::CrtRand()) % (k + 1);
        std::swap(list[k], list[other]);
    }
}

}  // namespace Velm
