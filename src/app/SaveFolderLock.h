#pragma once
// Layer: shell.
//
// One running game per save folder: two copies writing the same saves would
// overwrite each other's games. The lock is an advisory lock (flock) on the file
// "dravimoor.lock" in the folder, held while the object lives; the system releases
// it when the process ends in any way, so a crash never leaves the folder locked.
// The game is refused only when another copy holds the lock, or when something other
// than a file stands in the lock file's place (a folder, a named pipe, a device, a
// link to one of those, a link to nothing): running there would leave a folder the
// game can write without a lock. The lock file is never made through a link. A
// folder where no lock file can be made or locked (a read-only install, a folder that
// cannot be made or reached, a file system without locks) is only warned of: where
// nothing can be written no copy can overwrite another's saves, and a save that
// fails says why.
#include <string>

namespace drav {

inline constexpr const char* kSaveLockFileName = "dravimoor.lock";

class SaveFolderLock {
public:
    enum class Result {
        Locked,      // this process holds the folder
        InUse,       // another process holds it: the game does not start
        Obstructed,  // something other than a regular file stands at the lock file's
                     // path (a folder, a named pipe, a device, a link to one of those,
                     // a link to nothing, a link that leads round in a loop): the game
                     // does not start
        Unlockable   // the lock file cannot be made or locked (a read-only or missing
                     // folder, a folder behind a loop of links, a file system without
                     // locks): the game starts unlocked, with a warning
    };

    SaveFolderLock() = default;
    SaveFolderLock(const SaveFolderLock&) = delete;
    SaveFolderLock& operator=(const SaveFolderLock&) = delete;
    ~SaveFolderLock();

    // Takes the lock of `folder` (which ends with a separator, as the save path
    // does). On InUse and Obstructed `why` gets the start-up error in words, on
    // Unlockable the warning line (starting "WARNING: ").
    Result acquire(const std::string& folder, std::string* why = nullptr);
    // Gives the lock up (the destructor does too).
    void release();
    bool held() const { return fd_ >= 0; }

    // Whether the game must not start on the folder after `acquire` gave this.
    static bool refusesStart(Result result) { return result == Result::InUse || result == Result::Obstructed; }

private:
    int fd_ = -1;
};

// The start-up error when another copy holds the folder.
std::string saveFolderInUseMessage(const std::string& folder);
// The start-up error when what stands at the lock file's `path` is no file to lock,
// for the reason given.
std::string saveFolderObstructedMessage(const std::string& folder, const std::string& path, const std::string& reason);
// The warning (one line) when no lock file can be made or locked at `path`, for the
// reason given: the game then runs without the lock.
std::string saveFolderUnlockedWarning(const std::string& folder, const std::string& path, const std::string& reason);

}  // namespace drav
