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

// The shell functions with which a run's script, after XvfbShellFunctions(), starts the program
// ($tiles on the content in $content) in a window and walks it to a level. The places and the
// colours that show a control answering the pointer are frame pixels of the content's screens.
//   startgame [ENV...]  starts it in a session of its own, its end signals at their defaults,
//                       with the config and data homes below $work, its output in
//                       "$work/out.txt" and "$work/err.txt" and `env`'s arguments ENV before the
//                       program (e.g. -u VELM_NONINTERACTIVE); its process in $game. Waits for its
//                       window ($id, its place in wx and wy) and for Free Play on the main menu to
//                       answer the pointer (the pointer stays there).
//   tolevellist         clicks Free Play and Continue on the question about the player's game in
//                       progress, and waits for Play on the level list to answer the pointer.
//   dealt               true once a level's tiles are dealt: its Shuffle button is ready.
inline const char* GameShellFunctions() {
    return R"sh(
startgame() {
  setsid env --default-signal=INT,TERM,HUP -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY "$@" \
    XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    "$tiles" -windowed "-changedir=$content" >"$work/out.txt" 2>"$work/err.txt" &
  game=$!
  need 240 "the program's window" mapped
  eval "$(xdotool getwindowgeometry --shell $id)"; wx=$X; wy=$Y
  menu() { pointed $((wx + 510)) $((wy + 322)) $((wx + 480)) $((wy + 314)) 50a993; }
  need 240 'Free Play on the main menu to answer the pointer' menu
}
tolevellist() {
  xdotool click 1
  going() { pointed $((wx + 401)) $((wy + 492)) $((wx + 371)) $((wy + 492)) 245ea9; }
  need 120 'Continue on the game-in-progress question to answer the pointer' going
  xdotool click 1
  list() { pointed $((wx + 843)) $((wy + 713)) $((wx + 813)) $((wy + 713)) 245ea9; }
  need 120 'Play on the level list to answer the pointer' list
}
dealt() { shows $((wx + 640)) $((wy + 722)) 658abb; }
)sh";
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
