// Writes the game's board files into a folder (its "layouts" subfolder), as the content
// generator does: the seeds of fuzz_game_board, made without building the whole generator.
//   fuzz_game_board_seed_writer <folder>

#include <cstdio>
#include <string>

#include "tools/mkcontent/Layouts.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_game_board_seed_writer <folder>\n");
        return 2;
    }
    std::string error;
    if (!mkcontent::MakeLayouts(argv[1], &error)) {
        std::fprintf(stderr, "fuzz_game_board_seed_writer: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
