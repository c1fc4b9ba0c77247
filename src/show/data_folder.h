// Where the show's data is: the current folder, a folder named outright, or the data installed with the program.
#pragma once
#include <string>
#include <vector>

namespace show {

// The file whose presence marks a folder of show data.
constexpr const char* kArchiveFile = "morva.dat";

// The folders that may hold the data of a program at programPath, in the
// order they are tried after the current folder: data/ beside it (a build
// tree), then the installed data folder relative to it (MORVA_DATA_FROM_PROGRAM,
// so a package extracted anywhere still finds its data).
std::vector<std::string> DataFoldersBeside(const std::string& programPath);

// The folder to play from. named (when not empty) is taken outright;
// otherwise the current folder when it holds morva.dat, else the first
// folder beside the program that does. Empty when none does; `looked` then
// lists every place tried.
std::string FindDataFolder(const std::string& named, const std::string& programPath, std::vector<std::string>& looked);

// Moves into the data folder that FindDataFolder picks for this program
// (/proc/self/exe), so the show reads morva.dat, morva.mp3 and loose files
// there as it does in the current folder. When no folder has the data it
// stays where it is (the show then ends with its I/O error on morva.dat) and
// says on standard error, after "program: ", where it looked. False with the
// problem when the named folder cannot be entered.
bool EnterDataFolder(const std::string& named, const char* program, std::string& problem);

}  // namespace show
