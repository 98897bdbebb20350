#pragma once

#include <optional>
#include <span>
#include <string_view>

// The players' and support's save tools:
//   manavolley save export FILE [--data-dir DIR]   writes the stored record's text to FILE
//   manavolley save import FILE [--data-dir DIR]   stores the record in FILE, keeping the old text aside
// args are the program's arguments after its name. Returns the exit status when args are a save command,
// nullopt otherwise (the game starts as usual).
std::optional<int> runSaveCommand(std::span<const std::string_view> args);
std::optional<int> runSaveCommand(int argc, char** argv);
