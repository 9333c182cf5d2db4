#pragma once

// Runs of the program itself on a virtual X server of its own, driven by a shell script: the
// content it is built with, and a data home below the test's folder that holds the player of
// the simple road's fixtures, who has played (the run's saves write the files again).

#include <filesystem>
#include <string>

#include "tests/platform/XvfbScreen.h"

namespace programrun {

inline const std::string kContent = VELM_CONTENT_DIR;

// The data folder below a run's data home, and the player's files the run's saves write there.
constexpr const char* kDataFolder = "data/Ossmire/Tilvoria";
constexpr const char* kPlayerFiles[] = {"users.dat", "Road.dat", "scoretable.dat"};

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

}  // namespace programrun
