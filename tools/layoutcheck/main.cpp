// layoutcheck [-mode=N] FILE...
// Reads each layout file as the board does (resource pack first, then the disk)
// and checks it whole: counts, tile lines, ranges and overlaps, whether a player
// can clear its tiles of other kinds (CheckLayoutKinds), and whether its tool and
// hint tiles are free when a level starts on it (CheckToolTilesFree), by the rules
// of game mode N (GameType; 0, the usual game, when not given). A -mode option holds
// for the files after it. Prints one line per file, with the kinds the board holds;
// the exit status is 1 when any file is refused, 2 on bad usage.

#include "game/board/GameType.h"
#include "game/board/LayoutFile.h"
#include "game/board/LayoutKinds.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    int mode = Velm::GameUsual;
    int files = 0;
    int refused = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("-mode=", 0) == 0) {
            char* end = nullptr;
            const long value = std::strtol(argument.c_str() + 6, &end, 10);
            if (end == argument.c_str() + 6 || *end != '\0' || value < Velm::GameUsual || value > Velm::Game4Rivers) {
                std::fprintf(stderr, "layoutcheck: %s: the mode is a number from 0 to 6\n", argument.c_str());
                return 2;
            }
            mode = static_cast<int>(value);
            continue;
        }
        ++files;
        Velm::LayoutFileData data;
        std::string error;
        if (!Velm::LoadLayoutFile(argument, data, error)) {
            std::printf("refused: %s\n", error.c_str());
            ++refused;
            continue;
        }
        std::string problem = Velm::CheckLayoutKinds(data);
        if (problem.empty()) problem = Velm::CheckToolTilesFree(data, mode);
        if (!problem.empty()) {
            std::printf("refused: %s \"%s\": %s\n", argument.c_str(), data.name.c_str(), problem.c_str());
            ++refused;
            continue;
        }
        const int ordinary = Velm::CountLayoutKinds(data)[0];
        std::printf("ok: %s \"%s\": %d tiles (%d ordinary; %s), %d layers, %d rows, %d columns\n", argument.c_str(),
                    data.name.c_str(), data.itemCount, ordinary, Velm::DescribeLayoutKinds(data).c_str(),
                    data.layerCount, data.rowCount, data.colCount);
    }
    if (files == 0) {
        std::fprintf(stderr, "usage: layoutcheck [-mode=N] FILE...\n");
        return 2;
    }
    return refused == 0 ? 0 : 1;
}
