#include "app/SaveFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
    // Close-on-exec: a program started from the game must not keep the folder locked.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (why) *why = path + ": " + std::strerror(errno);
        return Result::Unlockable;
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
        if (why) *why = path + ": " + std::strerror(error);
        return Result::Unlockable;
    }
    fd_ = fd;
    return Result::Locked;
}

std::string saveFolderInUseMessage(const std::string& folder) {
    return "Another copy of Dravimoor is already running on the save folder " + folder +
           "\nOnly one game can use a save folder at a time: close the other copy first.";
}

}  // namespace drav
