#pragma once
// Checks of what the game does where it may not write or read mean nothing when the
// tests run as the super-user (as CI runs them), who may write and read anything.
// Such a check runs in a child process that, when the tests run as root, first gives
// root up for the user "nobody"; run by anyone else, it runs as that user. The child
// answers with text that the test then judges in the parent.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

namespace drav::test {

struct UnprivilegedRun {
    enum class Outcome {
        Answered,     // the check ran as a user other than root and returned `answer`
        Unavailable,  // the machine has no way to run it so (skip the test, with `why`)
        Broke,        // the check threw or the child died (a failure, with `why`)
    };
    Outcome outcome = Outcome::Unavailable;
    std::string why;
    std::string answer;
};

// Runs `check` in a child process as an unprivileged user; the check uses no test
// assertions (the child's would be lost) but answers in text. `folder` is the test's own
// folder, where the check works: it is opened to others' search (the files in it keep
// their modes), and the check does not run when the user cannot reach it (a temporary
// folder inside one that only root may enter).
inline UnprivilegedRun runUnprivileged(const std::string& folder, const std::function<std::string()>& check) {
    UnprivilegedRun run;
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || ::chmod(folder.c_str(), (st.st_mode & 07777) | 0011) != 0) {
        run.why = "the folder " + folder + " cannot be opened to other users: " + std::strerror(errno);
        return run;
    }
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    if (uid == 0) {
        // Looked up before the fork: the child only makes system calls before the check.
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody || nobody->pw_uid == 0) {
            run.why = "the tests run as root and there is no user \"nobody\" to run as";
            return run;
        }
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        run.why = std::string("no pipe to the child: ") + std::strerror(errno);
        return run;
    }
    // What the child's exit status means, when it did not answer.
    enum : int { kAnswered = 0, kCannotDrop = 3, kOutOfReach = 4, kThrew = 5 };
    const pid_t child = ::fork();
    if (child < 0) {
        run.why = std::string("cannot start a child process: ") + std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        return run;
    }
    if (child == 0) {
        ::close(fds[0]);
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 || ::geteuid() == 0))
            ::_exit(kCannotDrop);
        if (::access(folder.c_str(), X_OK) != 0) ::_exit(kOutOfReach);
        std::string answer;
        try {
            answer = check();
        } catch (...) {
            ::_exit(kThrew);
        }
        for (std::size_t done = 0; done < answer.size();) {
            const ssize_t n = ::write(fds[1], answer.data() + done, answer.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        // Straight out: the child must not run the parent's exit-time work (the leak
        // check among it) a second time.
        ::_exit(kAnswered);
    }
    ::close(fds[1]);
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        run.answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    switch (code) {
        case kAnswered:
            run.outcome = UnprivilegedRun::Outcome::Answered;
            break;
        case kCannotDrop:
            run.why = "the tests run as root, and root cannot be given up for user " + std::to_string(uid);
            break;
        case kOutOfReach:
            run.why = "user " + std::to_string(uid) + " cannot reach the folder " + folder;
            break;
        case kThrew:
            run.outcome = UnprivilegedRun::Outcome::Broke;
            run.why = "the check threw in the child process";
            break;
        default:
            run.outcome = UnprivilegedRun::Outcome::Broke;
            run.why = "the child process ended abnormally (status " + std::to_string(status) + ")";
    }
    return run;
}

}  // namespace drav::test
