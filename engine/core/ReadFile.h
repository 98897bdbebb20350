#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// Reads a whole file that a player or a script names, refusing what is not a plain file of sane size
// before reading it: a folder, a device or a pipe (which would block), or more than maxBytes. On failure
// nullopt and `error` says why ("it is a folder", "it is not a regular file ...", "it is N bytes, more
// than the M allowed", or the system's reason).
std::optional<std::string> readRegularFile(const std::filesystem::path& file, std::uintmax_t maxBytes,
                                           std::string& error);

} // namespace engine
