// morva-datagen: writes morva.dat and morva.mp3 into the folder it is given.
#include <cstdio>
#include <exception>
#include <string>

#include "datagen/generators.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: morva-datagen OUTPUT_DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    try {
        std::vector<toolkit::Member> members = datagen::MakeExitText();
        for (auto* make : {datagen::MakePictures, datagen::MakeMeshes}) {
            std::vector<toolkit::Member> more = make();
            members.insert(members.end(), more.begin(), more.end());
        }
        toolkit::WriteFile(dir + "/morva.dat", toolkit::PackArchive(members));
        toolkit::WriteFile(dir + "/morva.mp3", datagen::MakeSoundtrack());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "morva-datagen: %s\n", e.what());
        return 1;
    }
    return 0;
}
