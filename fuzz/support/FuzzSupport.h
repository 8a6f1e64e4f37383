#pragma once
// Helpers shared by the fuzz targets.
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

namespace drav::fuzz {

// fuzz.sh closes the targets' standard output and error (the readers print a line
// for every bad file, which would flood the logs); libFuzzer and the sanitizers keep
// reporting on a copy. This is our own copy, taken before main, for the messages
// below.
inline const int reportFd = ::dup(2);

[[noreturn]] inline void failCheck(const char* file, int line, const char* what) {
    ::dprintf(reportFd, "fuzz check failed at %s:%d: %s\n", file, line, what);
    std::abort();
}

// A fuzz target's own file, rewritten for every input, for readers that take a path.
// It lives in memory (a memfd opened through /proc/self/fd): rewriting a disk file
// thousands of times a second makes the file system flush it every time.
class ScratchFile {
public:
    explicit ScratchFile(const char* name) {
        fd_ = ::memfd_create(name, MFD_CLOEXEC);
        if (fd_ < 0) fail("memfd_create");
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~ScratchFile() { ::close(fd_); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& path() const { return path_; }

    void write(std::string_view bytes) const {
        if (::ftruncate(fd_, 0) != 0) fail("ftruncate");
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ::ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, ::off_t(done));
            if (n <= 0) fail("pwrite");
            done += std::size_t(n);
        }
    }

private:
    // The harness itself failed, not the code under test: stop loudly.
    [[noreturn]] static void fail(const char* what) {
        ::dprintf(reportFd, "fuzz: %s failed: %s\n", what, std::strerror(errno));
        std::abort();
    }

    int fd_ = -1;
    std::string path_;
};

// An exception that escapes the code under test ends the run; say which one.
inline const bool terminateHandlerSet = [] {
    std::set_terminate([] {
        if (auto e = std::current_exception()) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                ::dprintf(reportFd, "fuzz: uncaught exception: %s\n", ex.what());
            } catch (...) {
                ::dprintf(reportFd, "fuzz: uncaught exception of unknown type\n");
            }
        }
        std::abort();
    });
    return true;
}();

// A check of the code under test: a failed one aborts, which libFuzzer reports as a
// crash with the input that caused it.
#define DRAV_FUZZ_CHECK(cond) \
    do {                      \
        if (!(cond)) ::drav::fuzz::failCheck(__FILE__, __LINE__, #cond); \
    } while (0)

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace drav::fuzz
