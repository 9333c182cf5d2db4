#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless with ctest.
#   ./test.sh             the normal build (build/)
#   ./test.sh --sanitize  a clang build with the address and undefined-behaviour sanitizers and the
#                         fuzz targets (build-asan/): its tests, and each fuzz target for a few
#                         seconds (VELM_FUZZ_SECONDS, default 5), in one run of ctest
#   ./test.sh --tsan      a build with the thread sanitizer (build-tsan/) of only the tests whose
#                         code runs threads (loading, sound, the cursor thread, the log window)
# VELM_JOBS=n sets the number of compile and test jobs (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

scripts/deps

build=build
label=normal
config=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
filter=()
targets=()
# The tests whose code runs more than one thread, and the programs they start.
threaded=(test_app test_app_window test_engine_sound test_engine_logwindow test_game_run)
if [ "${1:-}" = "--tsan" ]; then
  build=build-tsan
  label=thread-sanitizer
  config=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELM_TSAN=ON)
  targets=(--target "${threaded[@]}" velm_content)
  filter=(-R "^($(IFS='|'; echo "${threaded[*]}"))\$")
elif [ "${1:-}" = "--sanitize" ]; then
  build=build-asan
  label=sanitizer
  # The same configuration as scripts/fuzz, which runs the fuzz targets of this build longer.
  config=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DVELM_SANITIZE=ON
    -DVELM_FUZZ=ON -DVELM_FUZZ_SECONDS="${VELM_FUZZ_SECONDS:-5}")
  # Tests that compare update counts with a recording, or drive a real window against a clock,
  # run in the normal build only.
  filter=(-LE normal-build-only)
fi

# ccache with a base directory, so that a fresh clone in another folder hits the cache.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime

jobs=${VELM_JOBS:-$(nproc)}
# The sanitizer builds copy the normal build's content folder, when there is one, rather than
# build the generator under a sanitizer and run it again: the content is made once.
content=(-DVELM_CONTENT_FROM=)
if [ "$build" != build ] && [ -f build/build.ninja ]; then
  cmake --build build -j"$jobs" --target velm_content
  content=(-DVELM_CONTENT_FROM="$root/build/content")
fi
# The same warning and test settings as play.sh, so that either reuses the other's build.
cmake -S . -B "$build" -G Ninja "${config[@]}" "${content[@]}" -DVELM_WERROR=ON -DVELM_TESTS=ON >/dev/null
scripts/stage-time "$label build" cmake --build "$build" -j"$jobs" "${targets[@]}"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VELM_NONINTERACTIVE=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/platform/tsan-system-libraries.supp"

# Every game test reads the content folder and none writes there: the suite leaves it as it
# found it, byte for byte.
content_listing=
if [ -d "$build/content" ]; then
  content_listing="$tmp/content-before"
  scripts/content-listing "$build/content" >"$content_listing"
fi
status=0
scripts/stage-time "$label suite" ctest --test-dir "$build" --output-on-failure -j"$jobs" "${filter[@]}" ||
  status=$?
if [ -n "$content_listing" ]; then
  scripts/content-listing "$build/content" >"$tmp/content-after"
  scripts/content-listing --compare "$content_listing" "$tmp/content-after" "$build/content" || status=1
fi
exit "$status"
