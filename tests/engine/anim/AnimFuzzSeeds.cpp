// Writes the game's animation and sprite files (the ".anim" and ".spr" files of a content
// source folder's "data" folder) into a folder as the content generator ships them, with CR LF
// line ends: the seeds of fuzz_engine_anim_file, made without building the whole generator.
//   fuzz_engine_anim_file_seed_writer <content source folder> <folder>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/mkcontent/TextFiles.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_engine_anim_file_seed_writer <content source folder> <folder>\n");
        return 2;
    }
    const std::filesystem::path data = std::filesystem::path(argv[1]) / "data";
    std::error_code error;
    int written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data, error)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".anim" && extension != ".spr")) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const std::string name = entry.path().filename().string();
        if (!in || !mkcontent::WriteText(argv[2], name, text.str(), mkcontent::NeedsCrLf("data/" + name))) {
            std::fprintf(stderr, "fuzz_engine_anim_file_seed_writer: cannot copy %s\n", entry.path().c_str());
            return 1;
        }
        ++written;
    }
    if (error || written == 0) {
        std::fprintf(stderr, "fuzz_engine_anim_file_seed_writer: no animation files in %s\n", data.c_str());
        return 1;
    }
    return 0;
}
