#pragma once

// Runs of the program itself on a virtual X server of its own, driven by a shell script: the
// content it is built with, and a data home below the test's folder that holds the player of
// the simple road's fixtures, who has played (the run's saves write the files again).

#include <filesystem>
#include <map>
#include <string>

#include "tests/platform/XvfbScreen.h"

namespace programrun {

inline const std::string kContent = VELM_CONTENT_DIR;

// The data folder below a run's data home, and the player's files the run's saves write there.
constexpr const char* kDataFolder = "data/Ossmire/Tilvoria";
constexpr const char* kPlayerFiles[] = {"users.dat", "Road.dat", "scoretable.dat"};

// The settings below a run's config home, and their line once no run is marked in progress (the
// run's last saves wrote them).
constexpr const char* kSettingsFile = "velm/registry.txt";
constexpr const char* kNoRunInProgress = "\"InProgress\"=dword:00000000";

// Why a run cannot be tried on this machine (Xvfb or xdotool not installed, no content), or
// empty.
inline std::string WhyNoRun() {
    if (!velmtest::FindOnPath("Xvfb").has_value()) return "Xvfb is not installed";
    if (!velmtest::FindOnPath("xdotool").has_value()) return "xdotool is not installed";
    if (!std::filesystem::exists(kContent + "/properties/resources.xml")) return "no content in " + kContent;
    return "";
}

// Puts the player's files into the data home below `work`; returns the data folder.
inline std::filesystem::path PutPlayer(const std::filesystem::path& work) {
    const std::filesystem::path data = work / kDataFolder;
    std::filesystem::create_directories(data);
    const std::string fixtures = std::string(VELM_RUN_FIXTURES) + "/simple";
    for (const char* name : kPlayerFiles) std::filesystem::copy_file(fixtures + "/" + name, data / name);
    return data;
}

// The time of the last write of each of the player's files below `data`, by name: a run that
// ends before it has read them leaves them as they are.
inline std::map<std::string, long long> PlayerFileTimes(const std::filesystem::path& data) {
    std::map<std::string, long long> times;
    for (const char* name : kPlayerFiles)
        times[name] = static_cast<long long>(std::filesystem::last_write_time(data / name).time_since_epoch().count());
    return times;
}

// The shell function with which a run's script puts the stand-in X server (DisplayStandIn.cpp,
// its program in $standin) in front of the script's own, after XvfbShellFunctions():
//   standin HOW [BYTES]  starts it as its usage says; once it listens its display is in $kept
//                        and its process in $stand.
inline const char* StandInShellFunctions() {
    return R"sh(
standin() {
  "$standin" "$work" "${DISPLAY#:}" "$@" & stand=$!
  need 60 'the stand-in display to listen' test -s "$work/standin.display"
  kept=:$(cat "$work/standin.display")
}
)sh";
}

}  // namespace programrun
