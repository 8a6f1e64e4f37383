// Script hosts and script environments: isolation, modules from the data pack, error
// positions, on-demand interfaces, the active script, native-code loading, typed calls.
#include <gtest/gtest.h>

#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/PackWriter.h"
#include "script/ScriptEnvironment.h"
#include "script/ScriptHost.h"
#include "script/ScriptIds.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <map>
#include <string>

namespace {

using namespace drav;
using namespace drav::lua;

// Installs a data pack with the given files as the game pack for one test.
class PackScope {
public:
    // Each pack file is named from the process id and a counter, so concurrent test processes and
    // successive scopes in one process never share a file.
    explicit PackScope(std::initializer_list<std::pair<const std::string, std::string>> files) {
        PackWriter writer;
        for (const auto& [name, text] : files) writer.add(name, text);
        path_ = std::filesystem::temp_directory_path() /
                ("drav_script_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++) + ".dat");
        writer.writeTo(path_.string());
        // The new pack serves as the game pack until the scope ends.
        setGamePack(std::make_shared<Datapack>(std::vector<std::string>{path_.string()}));
    }
    ~PackScope() {
        // The game pack is dropped before its file is removed. The error_code overload keeps a
        // failed removal from throwing out of the destructor.
        setGamePack(nullptr);
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }

private:
    std::filesystem::path path_;
    // Shared by every PackScope in the process; it only ever increases.
    static inline int counter_ = 0;
};

// A name whose CRC-32 is target: prefix plus four bytes solved over GF(2), since the
// CRC of a fixed-length message is affine in its bits.
std::string nameWithCrc(const std::string& prefix, std::uint32_t target) {
    // The CRC of prefix followed by the suffix's four bytes, low byte first.
    auto crcOf = [&](std::uint32_t suffix) {
        std::string s = prefix;
        for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((suffix >> (8 * i)) & 0xFFu));
        return crc32Update(0, s);
    };
    // With the prefix fixed, CRC(suffix) = base XOR the XOR of effect(bit) over the suffix's set
    // bits, where effect(bit) = CRC(1 << bit) XOR base.
    const std::uint32_t base = crcOf(0);
    // Columns: effect of each suffix bit; solve effect(x) = target ^ base.
    std::uint32_t rows[32] = {};  // row r: bit r of each column's effect, as a 32-bit mask over x
    // Fills the 32-by-32 system: column bit holds effect(bit), stored as row masks so a whole row
    // can be XORed in one step.
    for (int bit = 0; bit < 32; ++bit) {
        const std::uint32_t effect = crcOf(1u << bit) ^ base;
        for (int r = 0; r < 32; ++r)
            if (effect & (1u << r)) rows[r] |= 1u << bit;
    }
    std::uint32_t rhs = target ^ base;
    std::uint32_t rhsBits[32];
    for (int r = 0; r < 32; ++r) rhsBits[r] = (rhs >> r) & 1u;
    // Gauss-Jordan elimination over GF(2). For each column it takes a row with a 1 there, moves
    // that row to the pivot position, and XORs it into every other row that has a 1 in the column.
    // Each pivot column ends with a single 1.
    int pivotRow = 0;
    int pivotColumn[32];
    for (int col = 0; col < 32 && pivotRow < 32; ++col) {
        int found = -1;
        // The last matching row is taken; any row with a 1 in this column would serve as the
        // pivot.
        for (int r = pivotRow; r < 32; ++r)
            if (rows[r] & (1u << col)) found = r;
        if (found < 0) continue;
        std::swap(rows[found], rows[pivotRow]);
        std::swap(rhsBits[found], rhsBits[pivotRow]);
        for (int r = 0; r < 32; ++r)
            if (r != pivotRow && (rows[r] & (1u << col))) {
                rows[r] ^= rows[pivotRow];
                rhsBits[r] ^= rhsBits[pivotRow];
            }
        pivotColumn[pivotRow++] = col;
    }
    // Free columns are left at 0, so each pivot variable equals its row's right-hand bit. If
    // target equals base, rhs is 0 and x is 0, giving the prefix plus four zero bytes.
    std::uint32_t x = 0;
    for (int r = 0; r < pivotRow; ++r)
        if (rhsBits[r]) x |= 1u << pivotColumn[r];
    // Fails the test when the system had no solution, which the elimination itself does not
    // report.
    EXPECT_EQ(crcOf(x), target);
    std::string name = prefix;
    // Uses the same byte order as crcOf, so the name's CRC is the one just checked.
    for (int i = 0; i < 4; ++i) name.push_back(static_cast<char>((x >> (8 * i)) & 0xFFu));
    return name;
}

// A Lua string literal for arbitrary bytes.
std::string luaLiteral(const std::string& bytes) {
    std::string out = "\"";
    // Each byte becomes a decimal escape, such as \65 for 'A'. Every escape is followed by a
    // backslash or the closing quote, so no later digit can run into it.
    for (unsigned char c : bytes) out += "\\" + std::to_string(c);
    return out + "\"";
}

// Returns the full what() text, traceback included, unlike luaMessage. Errors of any other type
// are not caught here.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    ADD_FAILURE() << "no error";
    return {};
}

TEST(ScriptHost, EnvironmentsKeepTheirGlobalsApartAndShareTheHosts) {
    PackScope pack({{"Scripts/a.lua", "shared = 'a'\nfunction name() return 'a' end\n"
                                      "function seesGlobals() return type(print) == 'function' and CRC32 ~= nil end\n"},
                    {"Scripts/b.lua", "shared = 'b'\nfunction name() return 'b' end\n"
                                      "function readShared() return shared end\n"}});
    StatePtr host = newHost();
    host->run("shared = 'host'\nfunction hostOnly() return 'host' end");
    ScriptEnvironment a("Scripts/a.lua", host);
    ScriptEnvironment b("Scripts/b.lua", host);

    EXPECT_EQ(a.call<std::string>("name"), "a");
    EXPECT_EQ(b.call<std::string>("name"), "b");
    // readShared in b finds b's own shared, and the host's shared keeps the value host->run gave
    // it.
    EXPECT_EQ(b.call<std::string>("readShared"), "b");
    EXPECT_EQ(globals(host->get()).get<std::string>("shared"), "host");
    EXPECT_TRUE(a.call<bool>("seesGlobals"));
    // An environment falls back to the host's globals, so hostOnly is found. It never falls back
    // to another environment's globals.
    EXPECT_TRUE(a.hasFunction("hostOnly"));
    EXPECT_FALSE(a.hasFunction("readShared"));
    // Script numbers are given out in order of creation.
    EXPECT_EQ(b.number(), a.number() + 1);

    // A missing file is no error; it defines nothing of its own. Numbers run on across hosts.
    StatePtr other = newHost();
    ScriptEnvironment missing("Scripts/none.lua", other);
    // The numbering is shared by all hosts, so the environment in the second host still takes the
    // next number.
    EXPECT_EQ(missing.number(), b.number() + 1);
    EXPECT_FALSE(missing.hasFunction("name"));
    EXPECT_TRUE(missing.hasFunction("print"));
}

TEST(ScriptHost, RequireFindsModulesInThePack) {
    PackScope pack({{"Scripts/lib/util.lua", "moduleRanIn = _ENV == _G\nreturn { twice = function(x) return 2 * x end }\n"},
                    {"Scripts/broken.lua", "return {"},
                    {"Scripts/user.lua", "local util = require('Scripts/lib/util.lua')\n"
                                         "function use(x) return util.twice(x) end\n"}});
    StatePtr host = newHost();
    ScriptEnvironment user("Scripts/user.lua", host);
    EXPECT_EQ(user.call<int>("use", 21), 42);
    EXPECT_TRUE(globals(host->get()).get<bool>("moduleRanIn"));  // the module runs in the globals

    // No extension is added, and the searcher says what it looked for.
    const std::string missing = errorOf([&] { host->run("require('Scripts/lib/util')"); });
    EXPECT_NE(missing.find("module 'Scripts/lib/util' not found"), std::string::npos) << missing;
    EXPECT_NE(missing.find("\n\tno file 'Scripts/lib/util'"), std::string::npos) << missing;

    const std::string broken = errorOf([&] { host->run("require('Scripts/broken.lua')"); });
    // A syntax error in a module is reported with the module's name and then its file and line.
    EXPECT_NE(broken.find("error loading module 'Scripts/broken.lua':\n\tScripts/broken.lua:1:"), std::string::npos)
        << broken;
}

TEST(ScriptHost, ErrorsNameTheScriptFileAndItsOwnLine) {
    PackScope pack({{"Scripts/fails.lua", "local x = 1\n"
                                          "function boom()\n"
                                          "  error('exploded')\n"
                                          "end\n"
                                          "function deeper() boom() end\n"},
                    {"Scripts/syntax.lua", "x = = 2\n"}});
    StatePtr host = newHost();
    ScriptEnvironment script("Scripts/fails.lua", host);
    const std::string what = errorOf([&] { script.call("deeper"); });
    EXPECT_EQ(what.rfind("lua: error: Scripts/fails.lua:3: exploded\n", 0), 0u) << what;
    EXPECT_NE(what.find("stack traceback:"), std::string::npos);
    EXPECT_NE(what.find("\n\tScripts/fails.lua:3: in "), std::string::npos) << what;
    EXPECT_NE(what.find("\n\tScripts/fails.lua:5: in "), std::string::npos) << what;
    EXPECT_EQ(what.find("environments["), std::string::npos) << what;
    EXPECT_NE(what.find("while calling 'deeper' in script 'Scripts/fails.lua'"), std::string::npos) << what;
    // The prologue still gives the script its own environment and number.
    host->run("probe = environments[" + std::to_string(script.number()) + "].boom ~= nil and _ACTIVE_SCRIPT");
    // probe is _ACTIVE_SCRIPT only when the environment's table holds boom, and false otherwise,
    // so it equals the script's number only if both hold.
    EXPECT_EQ(globals(host->get()).get<int>("probe"), int(script.number()));

    // A load failure: the number is used up, the half-built table removed, the file named.
    std::uint32_t failedNumber = 0;
    // failedNumber is set before the constructor runs, so it holds the number the failing
    // environment takes.
    const std::string syntax = errorOf([&] {
        failedNumber = script.number() + 1;
        ScriptEnvironment bad("Scripts/syntax.lua", host);
    });
    EXPECT_NE(syntax.find("Scripts/syntax.lua:1: unexpected symbol near '='"), std::string::npos) << syntax;
    EXPECT_NE(syntax.find("while loading script 'Scripts/syntax.lua'"), std::string::npos) << syntax;
    // The failed environment's slot in environments is empty afterwards.
    host->run("leftOver = environments[" + std::to_string(failedNumber) + "]");
    EXPECT_TRUE(globals(host->get()).get<Object>("leftOver").isNil());
    ScriptEnvironment next("Scripts/none.lua", host);
    // The next environment skips the used-up number.
    EXPECT_EQ(next.number(), failedNumber + 1);
}

// Counts registrar calls across hosts; the test resets it before counting.
int registrations = 0;
void countingRegistrar(lua_State* L) {
    ++registrations;
    setGlobal(L, "ptyGetCharacterName", [](int) { return std::string("Aldo"); });
}

TEST(ScriptHost, LoadInterfaceRegistersOnce) {
    setInterfaceRegistrar(kPartyCharacterInterface, &countingRegistrar);
    StatePtr host = newHost();
    // loadInterface is given a name whose CRC-32 equals the interface id. It is written as a
    // byte-escaped literal because the solved bytes need not be printable.
    const std::string name = luaLiteral(nameWithCrc("PartyCharacters", kPartyCharacterInterface));
    // Reset after newHost, so only the loadInterface calls below are counted.
    registrations = 0;
    // Loading the same interface twice registers it once, and the function it registered can be
    // called right away.
    host->run("loadInterface(" + name + ")\nloadInterface(" + name + ")\nname = ptyGetCharacterName(1)");
    EXPECT_EQ(registrations, 1);
    // An interface the game does not have is an error naming it, and is not marked loaded.
    EXPECT_THROW(host->run("loadInterface('NoSuchInterface')"), Error);
    host->run("marked = Interfaces['NoSuchInterface'] == true");
    EXPECT_FALSE(globals(host->get()).get<bool>("marked"));
    EXPECT_EQ(globals(host->get()).get<std::string>("name"), "Aldo");
    // Each host registers on its own.
    StatePtr second = newHost();
    second->run("loadInterface(" + name + ")");
    EXPECT_EQ(registrations, 2);
    // The registrar is removed so no later test meets it. Registering for an id the game does not
    // have throws invalid_argument.
    setInterfaceRegistrar(kPartyCharacterInterface, nullptr);
    EXPECT_THROW(setInterfaceRegistrar(0x12345678u, &countingRegistrar), std::invalid_argument);
}

TEST(ScriptHost, ActiveScriptIsRightInsideNestedCalls) {
    PackScope pack({{"Scripts/outer.lua", "function run()\n"
                                          "  local before = _ACTIVE_SCRIPT\n"
                                          "  local inner = callInner()\n"
                                          "  return before .. ',' .. inner .. ',' .. _ACTIVE_SCRIPT\n"
                                          "end\n"},
                    {"Scripts/inner.lua", "function report() return _ACTIVE_SCRIPT end\n"}});
    StatePtr host = newHost();
    // innerPtr is filled in once inner exists; callInner only reads it during the call to run
    // below.
    ScriptEnvironment* innerPtr = nullptr;
    setGlobal(host->get(), "callInner", [&innerPtr]() { return innerPtr->call<int>("report"); });
    ScriptEnvironment outer("Scripts/outer.lua", host);
    ScriptEnvironment inner("Scripts/inner.lua", host);
    innerPtr = &inner;

    const std::string o = std::to_string(outer.number());
    const std::string i = std::to_string(inner.number());
    // The active script switches to inner inside the nested call and back to outer afterwards.
    EXPECT_EQ(outer.call<std::string>("run"), o + "," + i + "," + o);
    // After the outermost call the called script stays active.
    EXPECT_EQ(globals(host->get()).get<int>("_ACTIVE_SCRIPT"), outer.number());
    inner.call("report");
    EXPECT_EQ(globals(host->get()).get<int>("_ACTIVE_SCRIPT"), inner.number());
}

TEST(ScriptHost, ActiveScriptIsWrittenAgainAfterHostTextChangedIt) {
    PackScope pack({{"Scripts/who.lua", "function who() return _G._ACTIVE_SCRIPT end\n"}});
    StatePtr host = newHost();
    ScriptEnvironment script("Scripts/who.lua", host);
    EXPECT_EQ(script.call<int>("who"), int(script.number()));
    // Host text overwrites _ACTIVE_SCRIPT, and the next call writes the script's number again
    // before running.
    host->run("_ACTIVE_SCRIPT = 0");
    EXPECT_EQ(script.call<int>("who"), int(script.number()));
}

TEST(ScriptHost, CallsByNameReachTheFunctionOfThatNameWhateverItsBuffer) {
    PackScope pack({{"Scripts/names.lua", "function hookA() return 1 end\n"
                                          "function hookB() return 2 end\n"
                                          "function hookAB() return 3 end\n"
                                          "for i = 1, 40 do _ENV['many' .. i] = function() return i end end\n"}});
    StatePtr host = newHost();
    ScriptEnvironment script("Scripts/names.lua", host);
    std::string name = "hookA";
    EXPECT_EQ(script.call<int>(name), 1);
    // The buffer is the same but the text differs, so the call must find hookB and not whatever
    // the buffer's earlier text named.
    name.back() = 'B';  // the same buffer with other text
    EXPECT_EQ(script.call<int>(name), 2);
    // The view covers only the first 6 characters, "hookAB", so hookAB is called and returns 3
    // rather than any hookABC.
    EXPECT_EQ(script.call<int>(std::string_view("hookABC", 6)), 3);
    // A hook the script replaces is the one called next.
    host->run("environments[" + std::to_string(script.number()) + "].hookA = function() return 4 end");
    EXPECT_EQ(script.call<int>("hookA"), 4);
    // More names than the host keeps interned are called as well, every time.
    for (int round = 0; round < 2; ++round)
        for (int i = 1; i <= 40; ++i) EXPECT_EQ(script.call<int>("many" + std::to_string(i)), i);
}

TEST(ScriptHost, NativeCodeAndBytecodeCannotBeLoaded) {
    StatePtr host = newHost();
    // Each global records whether a loading route or library is still present in the host.
    host->run("loadlib = package.loadlib\nsearchers = #package.searchers\n"
              "bytecode = load(string.dump(function() return 1 end))\n"
              "libraries = tostring(io) .. tostring(os) .. tostring(debug) .. tostring(coroutine) .. tostring(utf8)");
    Table g = globals(host->get());
    EXPECT_TRUE(g.get<Object>("loadlib").isNil());
    EXPECT_EQ(g.get<int>("searchers"), 2);  // preload and the pack searcher
    EXPECT_TRUE(g.get<Object>("bytecode").isNil());
    EXPECT_EQ(g.get<std::string>("libraries"), "nilnilnilnilnil");
    const std::string missing = errorOf([&] { host->run("require('socket.core')"); });
    // With no searcher for native libraries, the error lists no shared-object path.
    EXPECT_EQ(missing.find(".so'"), std::string::npos) << missing;
}

// Files outside the packs cannot be reached: not by require (the working folder's
// "?.lua" and precompiled chunks), not by loadfile or dofile, whose errors do not echo
// the file either.
TEST(ScriptHost, ScriptsLoadOnlyFromThePacksAsText) {
    PackScope pack({{"Scripts/lib/one.lua", "return 1"}, {"Scripts/lib/env.lua", "return answer"}});
    // A folder on disk, outside the packs, made the working directory so that the relative paths
    // used by require, loadfile and searchpath would point into it.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("drav_script_disk_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    StatePtr host = newHost();
    host->run("dumped = string.dump(function() return 'from disk' end)");
    const std::string bytecode = globals(host->get()).get<std::string>("dumped");
    {
        // The streams close at the end of this block, so the files are complete before any load is
        // tried.
        std::ofstream(dir / "secret.lua") << "return 'secret text from disk'";
        std::ofstream(dir / "dumped.lua", std::ios::binary) << bytecode;
    }
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    const std::string secret = (dir / "secret.lua").string();
    struct Case {
        const char* what;
        std::string chunk;
    };
    const Case cases[] = {
        {"require of a text file", "require('secret')"},
        {"require of a precompiled file", "require('dumped')"},
        {"loadfile", "assert(loadfile('" + secret + "'))"},
        {"loadfile of stdin", "assert(loadfile())"},
        {"dofile", "dofile('" + secret + "')"},
        {"searchpath", "package.searchpath('secret', './?.lua')"},
    };
    // Every route must fail, and its error must not show the disk files' contents.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = errorOf([&] { host->run(c.chunk); });
        EXPECT_EQ(error.find("secret text"), std::string::npos) << error;
        EXPECT_EQ(error.find("from disk"), std::string::npos) << error;
    }
    // The working directory is restored before the folder is removed.
    std::filesystem::current_path(before);
    std::filesystem::remove_all(dir);

    // Pack files load through all three, loadfile with its environment.
    host->run("a = require('Scripts/lib/one.lua') + dofile('Scripts/lib/one.lua')\n"
              "b = loadfile('Scripts/lib/env.lua', 't', {answer = 40})()\n"
              "c, d = loadfile('Scripts/none.lua')");
    // require and dofile each return 1. The table argument gives loadfile's chunk answer = 40. A
    // missing pack file gives nil plus a message, as loadfile does for a missing file.
    Table g = globals(host->get());
    EXPECT_EQ(g.get<int>("a"), 2);
    EXPECT_EQ(g.get<int>("b"), 40);
    EXPECT_TRUE(g.get<Object>("c").isNil());
    EXPECT_EQ(g.get<std::string>("d"), "cannot open Scripts/none.lua: no such file in the game's packs");
}

// Lowers the instruction bound for one test.
class InstructionLimitScope {
public:
    // Saves the current bound and restores it on destruction, so even a failing test leaves the
    // next one the old bound.
    explicit InstructionLimitScope(std::int64_t limit) : saved_(instructionLimit()) { setInstructionLimit(limit); }
    ~InstructionLimitScope() { setInstructionLimit(saved_); }

private:
    std::int64_t saved_;
};

TEST(ScriptHost, RunawayCallsAreStoppedNamingScriptAndFunctionAndTheHostGoesOn) {
    PackScope pack({{"Scripts/Levels/Spin.lua", "function onLoaded() local n = 0\n while true do n = n + 1 end end\n"
                                                "function guarded() while true do pcall(function() while true do end end) end end\n"
                                                "function viaGlobal() spinForever() end\n"
                                                "function fine() local n = 0 for i = 1, 1000 do n = n + i end return n end\n"
                                                "function tooLong() local n = 0 for i = 1, 1000000 do n = n + i end return n end\n"
                                                "function viaTheGame() for i = 1, 100000 do callPlain() end return 'done' end\n"},
                    {"Scripts/Levels/Plain.lua", "function spinForever() while true do end end\n"
                                                 "function step() return 1 end\n"}});
    // 200000 instructions: fine's 1000 iterations fit, and sum to 1000 * 1001 / 2 = 500500.
    // tooLong's million iterations do not fit.
    InstructionLimitScope limit(200'000);
    StatePtr host = newHost();
    ScriptEnvironment script("Scripts/Levels/Spin.lua", host);
    ScriptEnvironment plain("Scripts/Levels/Plain.lua", host);
    // spinForever in the host globals is Plain's function, so viaGlobal's endless loop runs inside
    // Plain's script.
    host->run("spinForever = environments[" + std::to_string(plain.number()) + "].spinForever");
    // Lets Spin call back into Plain through the game. viaTheGame's 100000 such calls must stay
    // within the bound of the call already running.
    setGlobal(host->get(), "callPlain", [&plain]() { return plain.call<int>("step"); });

    const std::string direct = errorOf([&] { script.call("onLoaded"); });
    EXPECT_NE(direct.find(kRunawayMessage), std::string::npos) << direct;
    EXPECT_NE(direct.find("function 'onLoaded' of script 'Scripts/Levels/Spin.lua', line 2"), std::string::npos)
        << direct;
    EXPECT_NE(direct.find("while calling 'onLoaded' in script 'Scripts/Levels/Spin.lua'"), std::string::npos) << direct;

    // The script's own pcall does not keep it going.
    EXPECT_NE(errorOf([&] { script.call("guarded"); }).find(kRunawayMessage), std::string::npos);
    // The loop is named where it runs, the call where it came in.
    const std::string nested = errorOf([&] { script.call("viaGlobal"); });
    EXPECT_NE(nested.find("script 'Scripts/Levels/Plain.lua'"), std::string::npos) << nested;
    // Plain text run in the host is bounded too.
    EXPECT_NE(errorOf([&] { host->run("while true do end", "=console"); }).find(kRunawayMessage), std::string::npos);

    // Every call gets the whole bound afresh.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(script.call<int>("fine"), 500500);
    // A finite loop far over the bound is stopped too, not only an endless one; and
    // the game calling back into a script does not renew the bound of the call that
    // is still running.
    for (const char* hook : {"tooLong", "viaTheGame"})
        EXPECT_NE(errorOf([&] { script.call(hook); }).find(kRunawayMessage), std::string::npos) << hook;
}

// A script taken out of its host leaves nothing there that keeps its globals alive.
TEST(ScriptHost, AnUnloadedScriptIsCollected) {
    PackScope pack({{"Scripts/Levels/Passing.lua",
                     "keepsake = {}\n"
                     "_G.watched = _G.watched or setmetatable({}, {__mode = 'k'})\n"
                     "_G.watched[keepsake] = true\n"}});
    StatePtr host = newHost();
    // Counts the keys left in the weak-keyed table. Every load of the script adds its own
    // keepsake, and `_G.watched or` keeps a single table across loads.
    const char* count = "left = 0 for _ in pairs(watched) do left = left + 1 end";
    {
        ScriptEnvironment first("Scripts/Levels/Passing.lua", host);
        // Each passing environment is destroyed at the end of its iteration, so after collection
        // only first's keepsake remains, and the count is 1.
        for (int i = 0; i < 2; ++i) ScriptEnvironment passing("Scripts/Levels/Passing.lua", host);
        host->collectGarbage();
        host->run(count);
        EXPECT_EQ(globals(host->get()).get<int>("left"), 1);
    }
    // first has gone out of scope as well, so the count drops to 0.
    host->collectGarbage();
    host->run(count);
    EXPECT_EQ(globals(host->get()).get<int>("left"), 0);
}

TEST(ScriptHost, TypedCallsConvertArgumentsAndResults) {
    PackScope pack({{"Scripts/hooks.lua", "function ret(...) return ... end\n"
                                          "function nothing() end\n"
                                          "function move(cell) cell.x = 99 return cell.x end\n"
                                          "function encounter(n, cell) return { Representative = n + 0.5, "
                                          "Name = '12', EvadeAlwaysFails = 0, Where = cell } end\n"}});
    StatePtr host = newHost();
    ScriptEnvironment hooks("Scripts/hooks.lua", host);

    // 0 and the empty string are true in Lua. Only the first result counts, so (false, true) is
    // false.
    EXPECT_TRUE(hooks.call<bool>("ret", 0));
    EXPECT_TRUE(hooks.call<bool>("ret", ""));
    EXPECT_FALSE(hooks.call<bool>("ret", false, true));
    EXPECT_FALSE(hooks.callBoolWithPosition("nothing", IntVector2(1, 2)));
    // No results at all reads as false, and as nil when an object is asked for.
    EXPECT_FALSE(hooks.call<bool>("ret"));
    EXPECT_TRUE(hooks.callObjectWithPosition("nothing", IntVector2()).isNil());

    IntVector2 cell(3, 4);
    EXPECT_EQ(hooks.call<int>("move", cell), 99);
    // The script received a copy, so cell is unchanged.
    EXPECT_EQ(cell, IntVector2(3, 4));

    Table t = hooks.callTableWithIntPosition("encounter", 7, cell);
    EXPECT_EQ(tableGetInt(t, "Representative"), 8);  // 7.5 rounds away from zero
    // '12' is numeric text and reads as 12; a missing key gives 0.
    EXPECT_EQ(tableGetInt(t, "Name"), 12);
    EXPECT_EQ(tableGetInt(t, "Missing"), 0);
    // 0 is true in Lua, so EvadeAlwaysFails reads as true.
    EXPECT_TRUE(tableGetBool(t, "EvadeAlwaysFails"));
    EXPECT_FALSE(tableGetBool(t, "Missing"));
    EXPECT_EQ(t.get<IntVector2>("Where"), cell);
    EXPECT_EQ(hooks.call<Table>("encounter", -8, cell).get<int>("Representative"), -8);  // -7.5

    const std::string noHook = errorOf([&] { hooks.callVoidWithPosition("undefinedHook", cell); });
    // Calling a missing hook fails as Lua's call of a nil value, not with a lookup error of its
    // own.
    EXPECT_NE(noHook.find("attempt to call a nil value"), std::string::npos) << noHook;
}

}  // namespace
