/*
 * Reads a regular file into a string under a size limit. The file is opened first and then checked
 * through its descriptor, so the checks and the reads concern the same file even if the path is
 * replaced meanwhile. The reported size only sets the first buffer; the loop reads on until end of
 * file.
 */
#include "engine/core/ReadFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

std::optional<std::string> readRegularFile(const std::filesystem::path& file, std::uintmax_t maxBytes,
                                           std::string& error) {
    // Non-blocking, so that naming a pipe cannot hang the open; the type is checked on what was opened.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    // Closes the descriptor on every return below.
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) {
        error = "it is a folder";
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "it is not a regular file (a device, a pipe or a socket)";
        return std::nullopt;
    }
    const auto tooLarge = [&](std::uintmax_t size) {
        error = "it is " + std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) +
                " allowed";
    };
    const auto size = static_cast<std::uintmax_t>(st.st_size);
    if (size > maxBytes) {
        tooLarge(size);
        return std::nullopt;
    }
    std::string out(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    for (;;) {
        // A file that grows while it is read is read up to one byte past the limit.
        if (got == out.size()) {
            // With maxBytes 10 and a 10-byte file, the full buffer grows to 11; a read of 0 then
            // ends the loop, while one more byte fills it and is refused here.
            if (out.size() > maxBytes) {
                tooLarge(out.size());
                return std::nullopt;
            }
            out.resize(
                static_cast<std::size_t>(std::min<std::uintmax_t>(maxBytes + 1, out.size() + (64u << 10))));
        }
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    // Drops the unused tail, left when the file shrank or the buffer grew to look for the end.
    out.resize(got);
    return out;
}

} // namespace engine
