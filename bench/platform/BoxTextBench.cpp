// The message box helper wraps the whole text it is given (up to 16 MiB) to the screen's width
// until the box is full: words of six letters and a space, ten pixels a character, on lines of
// 96 characters, with no bound on the lines. Its peer measures each character once through the
// same kind of function, as the wrapping does at least: both grow alike with the text's length.

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "platform/BoxWindow.h"

namespace {

int TenPerCharacter(const std::string& piece) { return 10 * static_cast<int>(piece.size()); }

std::string Words(size_t bytes) {
    std::string text;
    text.reserve(bytes);
    for (size_t i = 0; i < bytes; ++i) text += i % 7 == 6 ? ' ' : 'w';
    return text;
}

void BM_WrapBoxText(benchmark::State& state) {
    const std::string text = Words(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(plat::WrapBoxText(text, 960, TenPerCharacter));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_WrapBoxText)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

void BM_MeasureEachCharacter(benchmark::State& state) {
    const std::string text = Words(static_cast<size_t>(state.range(0)));
    const std::function<int(const std::string&)> width = TenPerCharacter;
    for (auto _ : state) {
        int total = 0;
        for (size_t i = 0; i < text.size(); ++i) total += width(text.substr(i, 1));
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_MeasureEachCharacter)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
