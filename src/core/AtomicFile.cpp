#include "core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace drav {

namespace {

bool fail(std::string* error, const std::string& path, int err) {
    if (error) *error = "Cannot write " + path + ": " + std::strerror(err);
    return false;
}

// Creates a new temporary file "<path>.tmp.XXXXXX" (six letters or digits) with the
// given mode less the process's umask, as any file the game creates; -1 with errno
// when none can be made.
int createTemporary(const std::string& path, mode_t mode, std::string& tmp) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::minstd_rand pick(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = path + ".tmp.";
        for (int i = 0; i < 6; ++i) tmp += kLetters[pick() % (sizeof kLetters - 1)];
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
    // The new file gets the mode of the regular file it replaces (the player may have
    // made it private), else the game's own: 0644 less the umask. A link in the
    // file's place is replaced, not followed, and gives nothing of its target: its
    // target's mode may be anything (world-writable, say).
    struct stat st {};
    const bool replacesFile = ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    std::string tmp;
    const int fd = createTemporary(path, 0644, tmp);
    if (fd < 0) return fail(error, path, errno);
    if (replacesFile) ::fchmod(fd, st.st_mode & 0777);

    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            return fail(error, path, err);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    int err = ::fsync(fd) != 0 ? errno : 0;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) {
        ::unlink(tmp.c_str());
        return fail(error, path, err);
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return fail(error, path, err);
    }
    return true;
}

}  // namespace drav
