// morva-datagen: writes morva.dat and morva.mp3 into the folder it is given, or the program's icons.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "datagen/generators.h"

namespace {

// DIR/hicolor/NxN/apps/morva.png for each size N: an icon theme's layout.
void WriteIcons(const std::string& dir, const std::vector<int>& sizes) {
    for (int size : sizes) {
        std::string name = std::to_string(size) + "x" + std::to_string(size);
        std::string folder = dir + "/hicolor/" + name + "/apps";
        // Makes every missing folder on the way; folders that already exist are accepted.
        std::filesystem::create_directories(folder);
        toolkit::WriteFile(folder + "/morva.png", datagen::MakeIcon(size));
    }
}

void WriteShowData(const std::string& dir) {
    std::vector<toolkit::Member> members = datagen::MakeExitText();
    // Member order in the archive follows this order: the exit text, then the pictures, then the
    // meshes.
    for (auto* make : {datagen::MakePictures, datagen::MakeMeshes}) {
        std::vector<toolkit::Member> more = make();
        members.insert(members.end(), more.begin(), more.end());
    }
    toolkit::WriteFile(dir + "/morva.dat", toolkit::PackArchive(members));
    toolkit::WriteFile(dir + "/morva.mp3", datagen::MakeSoundtrack());
}

}  // namespace

int main(int argc, char** argv) {
    // Icon mode needs the flag, a folder and then sizes, in that order.
    bool icons = argc >= 3 && std::string(argv[1]) == "--icons";
    std::vector<int> sizes;
    for (int i = 3; icons && i < argc; ++i) {
        int size = std::atoi(argv[i]);
        // A size outside 1..1024 (atoi gives 0 for a non-number) turns icon mode off; since argc
        // is then not 2, the usage text is printed.
        if (size < 1 || size > 1024) icons = false;
        sizes.push_back(size);
    }
    if (argc != 2 && !icons) {
        std::fprintf(stderr, "usage: morva-datagen OUTPUT_DIR\n       morva-datagen --icons OUTPUT_DIR SIZE...\n");
        return 2;
    }
    try {
        if (icons) {
            WriteIcons(argv[2], sizes);
        } else {
            WriteShowData(argv[1]);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "morva-datagen: %s\n", e.what());
        return 1;
    }
    return 0;
}
