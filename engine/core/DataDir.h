#pragma once

#include <filesystem>

namespace engine {

// The user's data folder: `--data-dir` if given, else $XDG_DATA_HOME/manavolley, else
// ~/.local/share/manavolley. Created on first use; an empty path when it cannot be created.
std::filesystem::path dataDir();
void setDataDir(const std::filesystem::path& dir);
// The folder dataDir() uses or tries to create (named in messages when it cannot be created).
std::filesystem::path chosenDataDir();
// The folder the rules above pick when no `--data-dir` is given.
std::filesystem::path defaultDataDir();

// A fresh folder under the system temp folder, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace engine
