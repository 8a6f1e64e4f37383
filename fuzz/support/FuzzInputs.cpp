// Runs the fuzz targets without libFuzzer, in the sanitizer build of the tests: every
// seed input of a target as it is, cut short at every length, and with each of its
// bytes set in turn to 0x00, 0x7F, 0x80 and 0xFF. The inputs are the same in every
// run, so a failure repeats and names its input; fuzz.sh searches far more widely.
//
//   drav_fuzz_inputs <target> <file or folder>...
//
// The readers write a line for every file they refuse; those go nowhere, while the
// sanitizers and the targets' own checks report on the original standard error.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/FuzzSupport.h"

// The header is there whenever the compiler is, but its functions exist only in a
// build linked with a sanitizer runtime: the build says whether it is one.
#if defined(DRAV_FUZZ_INPUTS_SANITIZED) && __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define DRAV_HAVE_SANITIZER_INTERFACE 1
#endif

#define DRAV_FUZZ_TARGET(name) extern "C" int dravFuzz_##name(const std::uint8_t*, std::size_t);
#include "FuzzTargets.inc"
#undef DRAV_FUZZ_TARGET

namespace {

struct Target {
    const char* name;
    int (*run)(const std::uint8_t*, std::size_t);
};

const Target kTargets[] = {
#define DRAV_FUZZ_TARGET(name) {#name, dravFuzz_##name},
#include "FuzzTargets.inc"
#undef DRAV_FUZZ_TARGET
};

// What is being run, for the report of a run that dies: written before each input,
// read only by the handlers below.
char gCurrent[1024] = "(no input yet)";

void sayCurrent() {
    const char head[] = "fuzz inputs: the input that failed: ";
    [[maybe_unused]] auto a = ::write(drav::fuzz::reportFd, head, sizeof head - 1);
    [[maybe_unused]] auto b = ::write(drav::fuzz::reportFd, gCurrent, std::strlen(gCurrent));
    [[maybe_unused]] auto c = ::write(drav::fuzz::reportFd, "\n", 1);
}

extern "C" void onFatalSignal(int signal) {
    sayCurrent();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void setCurrent(const std::string& seed, const char* how, std::size_t at) {
    std::snprintf(gCurrent, sizeof gCurrent, "%s, %s %zu", seed.c_str(), how, at);
}
void setCurrent(const std::string& seed, std::size_t at, unsigned value) {
    std::snprintf(gCurrent, sizeof gCurrent, "%s, byte %zu set to 0x%02X", seed.c_str(), at, value);
}

std::vector<std::filesystem::path> seedsIn(const std::vector<std::string>& args) {
    std::vector<std::filesystem::path> seeds;
    for (const std::string& arg : args) {
        if (std::filesystem::is_directory(arg)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(arg))
                if (entry.is_regular_file()) files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            seeds.insert(seeds.end(), files.begin(), files.end());
        } else {
            seeds.emplace_back(arg);
        }
    }
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <target> <file or folder>...\n", argv[0]);
        return 2;
    }
    const Target* target = nullptr;
    for (const Target& t : kTargets)
        if (std::strcmp(t.name, argv[1]) == 0) target = &t;
    if (!target) {
        std::fprintf(stderr, "%s: no fuzz target '%s'\n", argv[0], argv[1]);
        return 2;
    }
    const std::vector<std::filesystem::path> seeds = seedsIn({argv + 2, argv + argc});
    std::vector<std::string> inputs;
    for (const auto& path : seeds) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], path.c_str());
            return 2;
        }
        inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "%s: no seed inputs for '%s'\n", argv[0], argv[1]);
        return 2;
    }

#ifdef DRAV_HAVE_SANITIZER_INTERFACE
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(drav::fuzz::reportFd)));
    __sanitizer_set_death_callback(sayCurrent);
#endif
    for (int s : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(s, onFatalSignal);
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull >= 0) {
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(devNull, 1);
        ::dup2(devNull, 2);
        ::close(devNull);
    }

    std::size_t runs = 0;
    auto run = [&](const std::string& bytes) {
        target->run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        ++runs;
    };
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::string name = seeds[i].filename().string();
        const std::string& seed = inputs[i];
        setCurrent(name, "whole, size", seed.size());
        run(seed);
        // Each cut is a buffer of its own, exactly that long, so that AddressSanitizer
        // sees a read past its end (a pointer into the whole seed would hide it).
        for (std::size_t length = 0; length < seed.size(); ++length) {
            setCurrent(name, "cut to", length);
            run(seed.substr(0, length));
        }
        std::string changed = seed;
        for (std::size_t at = 0; at < seed.size(); ++at) {
            for (unsigned value : {0x00u, 0x7Fu, 0x80u, 0xFFu}) {
                if (static_cast<unsigned char>(seed[at]) == value) continue;
                setCurrent(name, at, value);
                changed[at] = static_cast<char>(value);
                run(changed);
            }
            changed[at] = seed[at];
        }
    }
    ::dprintf(drav::fuzz::reportFd, "fuzz inputs %s: ok (%zu inputs from %zu seeds)\n", target->name, runs,
              inputs.size());
    return 0;
}
