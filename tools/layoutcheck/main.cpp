// layoutcheck FILE...
// Reads each layout file as the board does (resource pack first, then the disk)
// and checks it whole: counts, tile lines, ranges and overlaps, and whether a player
// can clear its tiles of other kinds (CheckLayoutKinds). Prints one line per file,
// with the kinds the board holds; the exit status is 1 when any file is refused, 2 on
// bad usage.

#include "game/board/LayoutFile.h"
#include "game/board/LayoutKinds.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: layoutcheck FILE...\n");
        return 2;
    }
    int refused = 0;
    for (int i = 1; i < argc; ++i) {
        Velm::LayoutFileData data;
        std::string error;
        if (!Velm::LoadLayoutFile(argv[i], data, error)) {
            std::printf("refused: %s\n", error.c_str());
            ++refused;
            continue;
        }
        const std::string kinds = Velm::CheckLayoutKinds(data);
        if (!kinds.empty()) {
            std::printf("refused: %s: %s\n", argv[i], kinds.c_str());
            ++refused;
            continue;
        }
        const int ordinary = Velm::CountLayoutKinds(data)[0];
        std::printf("ok: %s \"%s\": %d tiles (%d ordinary; %s), %d layers, %d rows, %d columns\n", argv[i],
                    data.name.c_str(), data.itemCount, ordinary, Velm::DescribeLayoutKinds(data).c_str(),
                    data.layerCount, data.rowCount, data.colCount);
    }
    return refused == 0 ? 0 : 1;
}
