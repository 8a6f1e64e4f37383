#pragma once
// The bottom of our Lua layer: the error type, the owned Lua state and the
// protected-call helpers everything else is built on.
//
// Lua is built as C++ here, so a Lua error travels as a C++ exception that Lua
// itself catches with catch (...). Two rules follow and hold everywhere in
// src/script:
//  - every call from C++ into Lua goes through lua_pcall with our message handler,
//    and a failure becomes a drav::lua::Error;
//  - a bound C++ function catches std::exception (never catch (...), which would
//    swallow Lua's own errors), leaves its C++ scope and only then raises the Lua error.
#include <lua.hpp>

#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace drav::lua {

// A failure of Lua code seen from C++. what() is "lua: error: " followed by the Lua
// message, then the stack traceback and any context lines the caller added.
// A script's message can be megabytes long: an error, its copies and the errors made
// from it with more context share the message and the traceback, and each holds its
// text for what() once (a copy of an error copies none of them).
class Error : public std::runtime_error {
public:
    explicit Error(std::string luaMessage, std::string traceback = {}, std::string context = {});

    // The Lua message alone (position included), as a script's pcall would see it.
    const std::string& luaMessage() const { return parts_->message; }
    const std::string& traceback() const { return parts_->traceback; }
    const std::string& context() const { return context_; }
    // The same error with one more context line ("while loading script ...").
    Error withContext(const std::string& line) const;

    const char* what() const noexcept override { return what_->c_str(); }

private:
    struct Parts {
        std::string message;
        std::string traceback;
    };
    Error(std::shared_ptr<const Parts> parts, std::string context);

    std::shared_ptr<const Parts> parts_;
    std::string context_;
    std::shared_ptr<const std::string> what_;
};

class State;
using StatePtr = std::shared_ptr<State>;

// One Lua state, closed with the object. The state's extra space points back here so
// that code holding only a lua_State* (a bound function) finds its State.
class State {
public:
    State();
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    lua_State* get() const { return L_; }
    static State& from(lua_State* L) { return **static_cast<State**>(lua_getextraspace(L)); }

    // Values and references created on this state check this token before they touch
    // the state, so one that outlives its host fails cleanly instead of using freed memory.
    std::weak_ptr<const void> aliveToken() const { return alive_; }

    // Runs a text chunk in protected mode; its results are dropped. chunkName follows
    // Lua's convention ("@file", "=name" or the text itself).
    void run(const std::string& text, const std::string& chunkName);
    void run(const std::string& text) { run(text, text); }

    // A full garbage collection cycle, in protected mode (a script's __gc may fail).
    void collectGarbage();

    // Depth of calls into scripts made through ScriptEnvironment; nested calls restore
    // the caller's _ACTIVE_SCRIPT when they return.
    int scriptCallDepth = 0;

    // Every call from C++ into Lua runs under one instruction bound, so that a script
    // stuck in a loop is stopped with an error instead of freezing the game. The
    // bound covers the outermost call with everything it calls in turn.
    std::int64_t instructionsLeft = 0;
    int protectedCallDepth = 0;
    // The same call also ends when it has taken its share of processor time: a single
    // instruction can take long (two equal strings of many megabytes compared, a
    // library function of the C library over a long text), so counting instructions
    // alone lets a call run far past its second.
    // The clock is the thread's processor time, so that a busy machine that gives the
    // game less of its time does not stop a script that did no more than its usual
    // work. Reading it is a system call, too dear for every call from the game: a
    // watchdog thread samples it instead (see the time bound below) and, once the
    // call is past its time, says so here and makes the instruction hook run at the
    // next instruction.
    // Time the thread spends in the game's own functions that the script called (a
    // level change, a battle start) is not the script's: each bound function marks
    // its work (GameWork), and the watchdog leaves out what it saw pass there.
    bool outOfTime() const {
        return stopSerial_.load(std::memory_order_relaxed) == callSerial_.load(std::memory_order_relaxed);
    }
    // True when the running call was stopped: every further instruction of it fails.
    bool stopped() const { return protectedCallDepth > 0 && (instructionsLeft <= 0 || outOfTime()); }
    // Marks the game's own work inside a script call, and the script calls the game
    // makes inside it, for the time bound.
    void enterGameWork() noexcept { markWork(1); }
    void enterScriptWork() noexcept { markWork(0); }
    void restoreWork(std::uint64_t mark) noexcept {
        if (timed_) workMark_.store(((workMark_.load(std::memory_order_relaxed) >> 1) + 1) << 1 | (mark & 1),
                                    std::memory_order_relaxed);
    }
    std::uint64_t workMark() const noexcept { return workMark_.load(std::memory_order_relaxed); }
    // Called by protectedCallAt around each outermost call.
    void beginTimedCall(lua_State* L);
    void endTimedCall();
    // The name a script function was called by from the game, while it runs (the
    // caller's text: it outlives the call).
    std::string_view enteredFunction;

    // The global _ACTIVE_SCRIPT, through which bindings find the script calling them.
    // Every write from C++ goes through setActiveScript, which remembers the value it
    // wrote: calling the same script again writes nothing. (A script can only change
    // the global through _G on purpose, and then misleads no one but itself.)
    void setActiveScript(lua_State* L, lua_Integer number);
    lua_Integer activeScript(lua_State* L);

    // Pushes name as a Lua string. The names the game calls often (hooks, the active
    // script's global) are interned once and kept in the registry, so that a call does
    // not hash its name again each time.
    void pushName(lua_State* L, std::string_view name);

    // The scripts loaded into this state by environment number, so that a stopped
    // runaway can be named.
    void nameScript(std::uint32_t environment, const std::string& path);
    void forgetScript(std::uint32_t environment);
    std::string scriptName(std::uint32_t environment) const;

    // The memory this state may hold at most (the process-wide memoryLimit() when it
    // was created); an allocation beyond it fails as Lua's "not enough memory".
    std::size_t memoryLimit() const { return memoryLimit_; }
    void setMemoryLimit(std::size_t bytes) { memoryLimit_ = bytes; }
    std::size_t memoryUsed() const { return memoryUsed_; }
    // True once when an allocation was refused since the last question.
    bool takeMemoryRefusal() { return std::exchange(memoryRefused_, false); }
    // The _ACTIVE_SCRIPT value last written from C++ (0 before any).
    lua_Integer lastActiveScript() const { return activeScriptWritten_; }

private:
    friend class TimeWatchdog;
    static void* allocate(void* ud, void* block, std::size_t oldSize, std::size_t newSize);
    void markWork(std::uint64_t game) noexcept {
        if (timed_) restoreWork(game);
    }

    lua_State* L_ = nullptr;
    std::shared_ptr<const int> alive_;
    std::size_t memoryLimit_;
    std::size_t memoryUsed_ = 0;
    bool memoryRefused_ = false;
    std::vector<std::pair<std::uint32_t, std::string>> scriptNames_;
    lua_Integer activeScriptWritten_ = 0;
    bool activeScriptKnown_ = false;

    // The time bound, shared with the watchdog thread. callSerial_ is odd while a call
    // from the game runs (written by the calling thread only); stopSerial_ is the
    // serial of the call the watchdog stopped. workMark_ counts the changes between
    // the script's work and the game's in its high bits and says in its lowest bit
    // whether the game's own work is running.
    bool timed_ = true;
    std::atomic<std::uint64_t> callSerial_{0};
    std::atomic<std::uint64_t> stopSerial_{~std::uint64_t{0}};
    std::atomic<std::uint64_t> workMark_{0};
    std::atomic<clockid_t> callClock_{CLOCK_THREAD_CPUTIME_ID};
    std::atomic<lua_State*> callThread_{nullptr};
    // What the watchdog saw of the running call (its own thread's alone).
    struct Sample {
        std::uint64_t serial = 0;
        std::uint64_t mark = 0;
        std::int64_t used = 0;   // nanoseconds of the script's work so far
        std::int64_t whole = 0;  // and of the call's, the game's work included
        std::int64_t last = 0;   // the thread's clock at the last look
    } sample_;
    // Interned names and their registry references, the most recent last.
    std::vector<std::pair<std::string, int>> names_;
};

// The number of Lua instructions one call from C++ may run (nested calls included)
// before it is stopped. Process-wide; tests lower it and put it back.
std::int64_t instructionLimit();
void setInstructionLimit(std::int64_t limit);
// How much processor time one call from C++ may take, whatever its instructions
// (process-wide).
inline constexpr std::chrono::milliseconds kDefaultTimeLimit{1000};
std::chrono::milliseconds timeLimit();
void setTimeLimit(std::chrono::milliseconds limit);
// The time bound may be switched off for the states created from then on (a
// benchmark compares the game's cost with and without it); the instruction bound
// stays.
bool timeBoundEnabled();
void setTimeBoundEnabled(bool enabled);
// The words the error of a stopped runaway starts with.
inline constexpr const char* kRunawayMessage = "the script ran too long and was stopped";

// The memory one Lua state may take, for the states created from now on
// (process-wide; the game sets it from the settings, tests lower it).
inline constexpr std::size_t kDefaultMemoryLimit = std::size_t{256} << 20;
std::size_t memoryLimit();
void setMemoryLimit(std::size_t bytes);

// Where the script that called the running bound function stands ("function 'tick' of
// script 'Scripts/Creatures/Caster.lua', line 12"); empty outside every script.
std::string scriptLocation(lua_State* L);
// The same as Lua's own error() puts it in front of a message: the script's file and
// the line of the call ("Scripts/Levels/Village.lua:4: "); library functions written
// in C are skipped, so a call through pcall names the line of the pcall. Empty
// outside every script.
std::string scriptPosition(lua_State* L);

// What a bound function throws to refuse a call the script made, told as Lua's own
// error() tells an error: the bound function's trampoline puts the script's file and
// line in front of the text (scriptPosition), so that the first line of the error, in
// the message box and on standard error, says where the script is to be mended, and
// a script's pcall gets the same text. Other exceptions keep their text as it is.
class CallError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {

// Stops the running call from the game with the runaway error, naming the script
// whose library call used up the bound or reached the deadline (outOfTime) (for
// library functions that do their own long work in C, where the instruction hook
// cannot see it).
[[noreturn]] void raiseRunaway(lua_State* L, bool outOfTime);

// Message handler for lua_pcall: turns the error object into a string and records
// the traceback for protectedCall to pick up.
int messageHandler(lua_State* L);

// Builds the Error of a failed lua_pcall / lua_load from its status and the error
// object on the top of the stack (left in place).
Error errorFromStatus(lua_State* L, int status);

// Calls the function below the nargs values on the top, with the message handler
// already at handlerIndex (below the function). On success the handler stays where it
// is and the nresults values replace the function and its arguments; on failure the
// stack is restored to handlerIndex - 1 and Error is thrown.
void protectedCallAt(lua_State* L, int handlerIndex, int nargs, int nresults);

// Convenience form: the function and its nargs arguments are on the top; the results
// take the function's place.
void protectedCall(lua_State* L, int nargs, int nresults);

// Makes sure n more stack slots exist; throws Error when Lua cannot grow the stack.
void ensureStack(lua_State* L, int n);

// Compiles text as a chunk (text only, never precompiled bytecode) and pushes it;
// throws Error with the compiler's message on failure.
void loadText(lua_State* L, const char* text, std::size_t size, const char* chunkName);

// t[k] with metamethods, for the object at objIndex and the key on the top: the key is
// replaced by the value. A plain table without metatable is read raw; anything else is
// read in protected mode, so a failing __index (or indexing nil) throws Error.
void getIndexed(lua_State* L, int objIndex);
// t[k] = v likewise, with key and value on the top (both popped).
void setIndexed(lua_State* L, int objIndex);

// Marks the game's own work (a bound function running) for the time bound, from
// construction to destruction.
class GameWork {
public:
    explicit GameWork(lua_State* L) noexcept : state_(State::from(L)), mark_(state_.workMark()) {
        state_.enterGameWork();
    }
    ~GameWork() { state_.restoreWork(mark_); }
    GameWork(const GameWork&) = delete;
    GameWork& operator=(const GameWork&) = delete;

private:
    State& state_;
    std::uint64_t mark_;
};

// Restores the stack top when a C++ scope ends, normally or by an exception.
class StackGuard {
public:
    explicit StackGuard(lua_State* L) : L_(L), top_(lua_gettop(L)) {}
    ~StackGuard() { lua_settop(L_, top_); }
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;
    int top() const { return top_; }

private:
    lua_State* L_;
    int top_;
};

}  // namespace detail
}  // namespace drav::lua
