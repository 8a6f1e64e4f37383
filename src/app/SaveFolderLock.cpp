#include "app/SaveFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/ReadFile.h"

namespace drav {

namespace {

// Whether something that is no regular file stands at the path: a folder, a pipe, a
// device, a socket, a link to one of those, a link to nothing or a link that leads
// round in a loop. Not so for nothing there, nor for a file the game may not open,
// nor when the folder itself cannot be reached (a loop of links on the way to it).
bool noFileStandsThere(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (!S_ISLNK(st.st_mode)) return !S_ISREG(st.st_mode);
    if (::stat(path.c_str(), &st) == 0) return !S_ISREG(st.st_mode);
    return errno == ENOENT || errno == ENOTDIR || errno == ELOOP;
}

}  // namespace

SaveFolderLock::~SaveFolderLock() { release(); }

void SaveFolderLock::release() {
    if (fd_ >= 0) {
        ::close(fd_);  // closing the last descriptor drops the lock
        fd_ = -1;
    }
}

SaveFolderLock::Result SaveFolderLock::acquire(const std::string& folder, std::string* why) {
    release();
    const std::string path = folder + kSaveLockFileName;
    auto unlockable = [&](const std::string& reason) {
        if (why) *why = saveFolderUnlockedWarning(folder, path, reason);
        return Result::Unlockable;
    };
    auto obstructed = [&](const std::string& reason) {
        if (why) *why = saveFolderObstructedMessage(folder, path, "cannot be used: " + reason);
        return Result::Obstructed;
    };
    // Only a regular file is locked, and nothing else is even opened: a named pipe
    // would block the start-up.
    int fd = -1;
    const FileRead made = openRegularFile(path, OpenFor::Locking, fd);
    if (!made.ok()) {
        if (noFileStandsThere(path)) return obstructed(made.reason);
        const bool mayNotWrite = made.error == EACCES || made.error == EPERM || made.error == EROFS;
        // A lock file the game may only read (in a read-only folder) locks all the same.
        const FileRead read = mayNotWrite ? openRegularFile(path, OpenFor::Reading, fd) : made;
        if (!read.ok()) {
            if (noFileStandsThere(path)) return obstructed(read.reason);
            if (made.status == FileRead::Status::Missing) return unlockable("cannot be made: the folder does not exist");
            // Nothing stands at the lock's path: the loop is on the way to the folder.
            if (made.error == ELOOP) return unlockable("cannot be made: the way to the folder leads round in a loop of links");
            if (mayNotWrite && read.status == FileRead::Status::Missing)
                return unlockable("cannot be made: the game may not write into the folder");
            return unlockable("cannot be used: " + read.reason);
        }
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            if (why) *why = saveFolderInUseMessage(folder);
            return Result::InUse;
        }
        return unlockable(std::string("cannot be locked: ") + std::strerror(error));
    }
    fd_ = fd;
    return Result::Locked;
}

std::string saveFolderInUseMessage(const std::string& folder) {
    return "Another copy of Dravimoor is already running on the save folder " + folder +
           "\nOnly one game can use a save folder at a time: close the other copy first.";
}

std::string saveFolderObstructedMessage(const std::string& folder, const std::string& path, const std::string& reason) {
    return "The save folder " + folder + " cannot be locked against a second copy of Dravimoor: its lock file " +
           path + " " + reason + ".\nWithout the lock two copies could overwrite each other's saves, so the game does not start.";
}

std::string saveFolderUnlockedWarning(const std::string& folder, const std::string& path, const std::string& reason) {
    return "WARNING: the save folder " + folder + " cannot be locked against a second copy of Dravimoor: its lock file " +
           path + " " + reason + ". The game starts without the lock; a save that cannot be written says why.";
}

}  // namespace drav
