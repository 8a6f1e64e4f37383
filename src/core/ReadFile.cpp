#include "core/ReadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

namespace drav {

namespace {

FileRead refused(FileRead::Status status, std::string reason) {
    FileRead r;
    r.status = status;
    r.reason = std::move(reason);
    return r;
}

// The reason an open or stat failed, or Missing when there is nothing there.
FileRead describeErrno(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
            return refused(FileRead::Status::Missing, "there is no such file");
        case ELOOP:
            return refused(FileRead::Status::Unreadable, "it is a link that leads round in a loop");
        case EACCES:
        case EPERM:
            return refused(FileRead::Status::Unreadable, "the game is not allowed to read it");
        case ENAMETOOLONG:
            return refused(FileRead::Status::Unreadable, "its name is too long");
        default:
            return refused(FileRead::Status::Unreadable, std::strerror(err));
    }
}

FileRead fromErrno(int err) {
    FileRead r = describeErrno(err);
    r.error = err;
    return r;
}

// Why a thing of this kind is not read, or empty for a regular file.
std::string kindReason(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return "it is a folder, not a file";
    if (S_ISFIFO(mode)) return "it is a named pipe, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a file";
    if (S_ISSOCK(mode)) return "it is a socket, not a file";
    return "it is not a regular file";
}

FileRead fromStat(const struct stat& st) {
    if (std::string why = kindReason(st.st_mode); !why.empty()) return refused(FileRead::Status::Unreadable, std::move(why));
    FileRead r;
    r.status = FileRead::Status::Read;
    r.size = st.st_size > 0 ? static_cast<std::uintmax_t>(st.st_size) : 0;
    return r;
}

}  // namespace

FileRead inspectFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return fromErrno(errno);
    return fromStat(st);
}

FileRead openRegularFile(const std::string& path, OpenFor mode, int& fd) {
    fd = -1;
    // Looked at first, so that nothing but a regular file is even opened (opening
    // some devices does something by itself)...
    FileRead seen = inspectFile(path);
    if (!seen.ok() && !(mode == OpenFor::Locking && seen.status == FileRead::Status::Missing)) return seen;
    // ... and looked at again once open, without blocking on a pipe put there since.
    // A file is made only where nothing stands, and never through a link: a link to
    // nothing would have the file made wherever it leads, outside the folder.
    const bool make = mode == OpenFor::Locking && seen.status == FileRead::Status::Missing;
    const int flags = (mode == OpenFor::Locking ? O_RDWR : O_RDONLY) | (make ? O_CREAT | O_NOFOLLOW : 0) | O_NONBLOCK |
                      O_NOCTTY | O_CLOEXEC;
    const int opened = ::open(path.c_str(), flags, 0644);
    if (opened < 0) {
        const int error = errno;
        struct stat link {};
        if (make && error == ELOOP && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            FileRead r = refused(FileRead::Status::Unreadable, "it is a link that leads nowhere");
            r.error = error;
            return r;
        }
        return fromErrno(error);
    }
    struct stat st {};
    FileRead r = ::fstat(opened, &st) == 0 ? fromStat(st) : fromErrno(errno);
    if (!r.ok()) {
        ::close(opened);
        return r;
    }
    fd = opened;
    return r;
}

FileRead readRegularFile(const std::string& path, std::uintmax_t maxBytes, std::string& bytes) {
    int fd = -1;
    FileRead r = openRegularFile(path, OpenFor::Reading, fd);
    if (!r.ok()) return r;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (r.size > maxBytes) {
        r.status = FileRead::Status::TooLarge;
        r.reason = "it is " + std::to_string(r.size) + " bytes long, more than the " + std::to_string(maxBytes) +
                   " such a file can have";
        return r;
    }
    // Read up to one byte past the limit: a file that grew meanwhile is still refused.
    std::string data;
    data.resize(static_cast<std::size_t>(r.size) + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == data.size()) {
            if (have > maxBytes) break;
            data.resize(std::min<std::uintmax_t>(data.size() * 2, maxBytes + 1));
        }
        const ssize_t n = ::read(fd, data.data() + have, data.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            return refused(FileRead::Status::Unreadable, std::string("reading it failed (") + std::strerror(errno) + ")");
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    if (have > maxBytes) {
        r.status = FileRead::Status::TooLarge;
        r.size = have;
        r.reason = "it is more than the " + std::to_string(maxBytes) + " bytes such a file can have";
        return r;
    }
    data.resize(have);
    r.size = have;
    bytes = std::move(data);
    return r;
}

}  // namespace drav
