#pragma once
// Layer: shell.
//
// One running game per save folder: two copies writing the same saves would
// overwrite each other's games. The lock is an advisory lock (flock) on the file
// "dravimoor.lock" in the folder, held while the object lives; the system releases
// it when the process ends in any way, so a crash never leaves the folder locked.
// A lock that cannot be taken (something other than a file in the lock file's place,
// a folder that cannot hold it) refuses the game too: without the lock nothing would
// keep a second copy off the folder.
#include <string>

namespace drav {

inline constexpr const char* kSaveLockFileName = "dravimoor.lock";

class SaveFolderLock {
public:
    enum class Result {
        Locked,     // this process holds the folder
        InUse,      // another process holds it
        Unlockable  // the lock file cannot be made or locked (a folder or a pipe in its
                    // place, a read-only folder, a file system without locks):
                    // nothing keeps another copy off the folder
    };

    SaveFolderLock() = default;
    SaveFolderLock(const SaveFolderLock&) = delete;
    SaveFolderLock& operator=(const SaveFolderLock&) = delete;
    ~SaveFolderLock();

    // Takes the lock of `folder` (which ends with a separator, as the save path
    // does). On InUse and Unlockable `why` gets the reason in words.
    Result acquire(const std::string& folder, std::string* why = nullptr);
    // Gives the lock up (the destructor does too).
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// The start-up error when another copy holds the folder.
std::string saveFolderInUseMessage(const std::string& folder);
// The start-up error when the lock file at `path` cannot be taken, for the reason given.
std::string saveFolderUnlockableMessage(const std::string& folder, const std::string& path, const std::string& reason);

}  // namespace drav
