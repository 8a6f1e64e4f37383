#include "app/SaveFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/ReadFile.h"

namespace drav {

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
        if (why) *why = saveFolderUnlockableMessage(folder, path, reason);
        return Result::Unlockable;
    };
    // Only a regular file is locked: a folder in its place would leave the save
    // folder without a lock, and a named pipe would block the start-up.
    int fd = -1;
    const FileRead made = openRegularFile(path, OpenFor::Locking, fd);
    if (!made.ok()) {
        const bool mayNotWrite = made.error == EACCES || made.error == EPERM || made.error == EROFS;
        // A lock file the game may only read (in a read-only folder) locks all the same.
        const FileRead read = mayNotWrite ? openRegularFile(path, OpenFor::Reading, fd) : made;
        if (!read.ok()) {
            if (made.status == FileRead::Status::Missing) return unlockable("cannot be made: the folder does not exist");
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

std::string saveFolderUnlockableMessage(const std::string& folder, const std::string& path, const std::string& reason) {
    return "The save folder " + folder + " cannot be locked against a second copy of Dravimoor: its lock file " +
           path + " " + reason + ".\nWithout the lock two copies could overwrite each other's saves, so the game does not start.";
}

}  // namespace drav
