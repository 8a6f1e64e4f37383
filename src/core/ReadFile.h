#pragma once
// Reading a file of the save folder whole, without ever hanging or exhausting the
// game: only a regular file is read (a named pipe would block until something writes
// into it, and a device such as /dev/zero never ends), and only up to a size no file
// of the game comes near. Settings, the saved-games list, the saves and the level
// states all read through here, each wording its own message from the reason given.
// The data packs, read piece by piece rather than whole, and the save folder's lock
// file open through the same check (openRegularFile).
#include <cstdint>
#include <string>

namespace drav {

struct FileRead {
    enum class Status {
        Read,        // the bytes are the whole file
        Missing,     // there is nothing at the path (or a link that leads nowhere)
        TooLarge,    // a regular file larger than the limit; nothing was read
        Unreadable,  // something is there but cannot be read as a file
    };
    Status status = Status::Missing;
    // Why it was not read, in words a player understands ("it is a folder, not a
    // file"); empty when it was.
    std::string reason;
    // The file's size in bytes when it is a regular file.
    std::uintmax_t size = 0;
    // The system's error number when opening or looking at it failed; 0 otherwise.
    int error = 0;

    bool ok() const { return status == Status::Read; }
};

// Reads the regular file at path into bytes (left as it was unless the file is
// read). The check that it is a regular file is made on the opened file itself, so
// a file swapped for a pipe in between is refused too.
FileRead readRegularFile(const std::string& path, std::uintmax_t maxBytes, std::string& bytes);

// How openRegularFile opens a file.
enum class OpenFor {
    Reading,  // read only; a missing file is Missing
    Locking,  // read and write, made (empty) when nothing stands at the path; a link
              // to nothing is refused ("it is a link that leads nowhere"), never
              // followed to make the file where it leads
};

// Opens the regular file at path without ever waiting: what is at the path is looked
// at before it is opened (a named pipe or a device is refused unopened, since opening
// one may block or do something by itself), and the opened descriptor is looked at
// again (a pipe swapped in between is refused too). On Read, `fd` is the open
// descriptor (close-on-exec; the caller closes it) and `size` the file's size; on
// anything else `fd` is -1 and `reason` says why.
FileRead openRegularFile(const std::string& path, OpenFor mode, int& fd);

// What is at the path, without opening it: nothing (Missing), a regular file (Read,
// with its size), or something that is no file to read (Unreadable, with why).
FileRead inspectFile(const std::string& path);

}  // namespace drav
