#pragma once

// Sweeps over many cases (seeds, frames, textures) run whole in the optimised build. A build
// under a sanitizer runs the same code several times slower: there a sweep takes every
// kSweepStride-th case, so that its test stays as far inside its time as in the optimised
// build, while the sanitizer still sees every path the sweep walks.

namespace velmtest {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kInstrumentedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kInstrumentedBuild = true;
#else
constexpr bool kInstrumentedBuild = false;
#endif
#else
constexpr bool kInstrumentedBuild = false;
#endif

constexpr int kSweepStride = kInstrumentedBuild ? 10 : 1;

}  // namespace velmtest
