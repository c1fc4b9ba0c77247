// Where the programs find the show's data: the current folder first, a folder named outright, then beside the program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "common/output_file.h"
#include "show/data_folder.h"
#include "support/subprocess.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempFolder;

// Makes the folder if needed and writes a four-byte morva.dat there. The cases below count a
// folder as holding data once this file exists.
void PutArchive(const std::string& folder) {
    fs::create_directories(folder);
    toolkit::WriteFile(folder + "/morva.dat", std::vector<uint8_t>{0, 0, 0, 0});
}

// The current folder for the life of this object.
class InFolder {
public:
    // Restoring the folder in the destructor undoes the change at the end of each case, even after
    // a failed EXPECT.
    explicit InFolder(const std::string& folder) : before_(fs::current_path()) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(before_); }

private:
    fs::path before_;
};

TEST(DataFolder, BesideTheProgramInABuildTreeThenInstalled) {
    // First a data folder beside the program's folder, then share/games/morva under that folder's
    // parent. For /opt/morva/build/morva, that gives /opt/morva/build/data and
    // /opt/morva/share/games/morva.
    EXPECT_EQ(show::DataFoldersBeside("/opt/morva/build/morva"),
              (std::vector<std::string>{"/opt/morva/build/data", "/opt/morva/share/games/morva"}));
    EXPECT_EQ(show::DataFoldersBeside("/usr/games/morva-render"),
              (std::vector<std::string>{"/usr/games/data", "/usr/share/games/morva"}));
}

TEST(DataFolder, SearchOrder) {
    // The program path is never created; only its folder is used to build the candidates.
    TempFolder root;
    std::string program = root / "usr/games/morva";
    std::string buildData = root / "usr/games/data", installed = root / "usr/share/games/morva";
    std::string current = root / "here", named = root / "named";
    fs::create_directories(current);
    fs::create_directories(named);
    struct Case {
        const char* what;
        std::vector<std::string> withArchive;
        std::string named;
        std::string found;
        std::vector<std::string> looked;
    } cases[] = {
        {"the current folder wins", {current, buildData, installed}, "", ".", {"the current folder"}},
        {"then data beside the program", {buildData, installed}, "", buildData, {"the current folder", buildData}},
        {"then the installed data", {installed}, "", installed, {"the current folder", buildData, installed}},
        {"nowhere", {}, "", "", {"the current folder", buildData, installed}},
        {"a named folder is taken outright", {current, buildData, installed, named}, named, named, {named}},
        {"a named folder without data is not passed over", {current, buildData, installed}, named, "", {named}},
    };
    for (const Case& c : cases) {
        // The cases share the folders, so every archive is removed before the next case places its
        // own.
        for (const std::string& folder : {current, buildData, installed, named}) fs::remove(folder + "/morva.dat");
        for (const std::string& folder : c.withArchive) PutArchive(folder);
        // Running from `current` is what makes the result "." when the current folder wins. The
        // current folder appears in the looked list by those words, not by its path.
        InFolder in(current);
        std::vector<std::string> looked;
        EXPECT_EQ(show::FindDataFolder(c.named, program, looked), c.found) << c.what;
        EXPECT_EQ(looked, c.looked) << c.what;
    }
}

// The process moves into the folder found; with none it stays and says where it looked.
TEST(DataFolder, EnterMovesThereOrSaysWhereItLooked) {
    TempFolder data, empty;
    PutArchive(data.path());
    // Each call runs in a child process because EnterDataFolder changes the process's folder and
    // may write to standard error. Exit code 3 means it failed; 4 means it ended up in the wrong
    // folder.
    auto entered = testsupport::RunInChild([&] {
        std::string problem;
        if (!show::EnterDataFolder(data.path(), "morva", problem)) _exit(3);
        _exit(fs::current_path() == fs::path(data.path()) ? 0 : 4);
    });
    EXPECT_EQ(entered.status, 0) << entered.err;
    EXPECT_EQ(entered.err, "");

    auto nowhere = testsupport::RunInChild([&] {
        std::string problem;
        if (!show::EnterDataFolder(empty.path(), "morva", problem)) _exit(3);
        _exit(fs::current_path() == fs::path(empty.path()) ? 0 : 4);
    });
    // A named folder without the archive still succeeds. The child ends up in that folder, and one
    // line on standard error names it.
    EXPECT_EQ(nowhere.status, 0);
    EXPECT_EQ(nowhere.err, "morva: no morva.dat in " + empty.path() + "\n");

    // A path that does not exist, and one that is a file, both fail.
    for (std::string named : {empty / "missing", data / "morva.dat"}) {
        std::string problem;
        EXPECT_FALSE(show::EnterDataFolder(named, "morva", problem)) << named;
        // rfind with position 0 checks that the problem starts with the path followed by ": ".
        EXPECT_EQ(problem.rfind(named + ": ", 0), 0u) << problem;
    }
}

}  // namespace
