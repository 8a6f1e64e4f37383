#include "script/LuaState.h"

#include "script/BoundedLibrary.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <pthread.h>

namespace drav::lua {

namespace {

// Registry slot where the message handler leaves the traceback of the latest error.
const char kTracebackKey = 0;

std::string joinWhat(const std::string& message, const std::string& traceback, const std::string& context) {
    constexpr std::string_view kOpening = "lua: error: ";
    std::string what;
    what.reserve(kOpening.size() + message.size() + 1 + traceback.size() + 1 + context.size());
    what += kOpening;
    what += message;
    if (!traceback.empty()) (what += '\n') += traceback;
    if (!context.empty()) (what += '\n') += context;
    return what;
}

// Reached only when an error is raised outside every protected call: an allocation
// failure, or a script's failing __gc run by a collection step that a plain API call
// triggered. The state is not trustworthy afterwards; the exception lets the game
// drop the host instead of the process aborting.
int panicHandler(lua_State* L) {
    const char* text = lua_tostring(L, -1);
    std::string message = text ? text : "unprotected error in the Lua state";
    std::fprintf(stderr, "lua: unprotected error: %s\n", message.c_str());
    throw Error(message);
}

// How often the instruction hook runs: it counts the call's instructions and looks
// whether the watchdog stopped the call. When the watchdog does, it makes the hook
// run at the very next instruction.
constexpr int kHookPeriod = 1000;
// About a second of solid work for the interpreter: far beyond any hook, expression
// or script file of the game, and short enough that a stuck one is soon noticed.
std::atomic<std::int64_t> gInstructionLimit{100'000'000};
std::atomic<std::int64_t> gTimeLimitMs{kDefaultTimeLimit.count()};
std::atomic<std::size_t> gMemoryLimit{kDefaultMemoryLimit};
std::atomic<bool> gTimeBound{true};

// The environment number a view expression's chunk gives, from the first line its
// loader puts in front of it ("_ENV = _G.environments[N]"); 0 for any other chunk.
// (Script files are chunks named by their file, "@Scripts/...".)
std::uint32_t environmentOfChunk(const char* source) {
    if (!source) return 0;
    constexpr const char* prefix = "_ENV = _G.environments[";
    const std::size_t n = std::strlen(prefix);
    if (std::strncmp(source, prefix, n) != 0) return 0;
    std::uint32_t number = 0;
    for (const char* p = source + n; *p >= '0' && *p <= '9' && number < 100000000u; ++p)
        number = number * 10 + static_cast<std::uint32_t>(*p - '0');
    return number;
}

// Where a frame of a running script stands, for an error that names it: "function
// 'onEnter' of script 'Scripts/Levels/Village.lua', line 12". ar must come from
// lua_getstack or a hook.
std::string describeFrame(lua_State* L, lua_Debug* ar) {
    State& state = State::from(L);
    std::string where;
    if (!lua_getinfo(L, "nSlt", ar)) return where;
    // A script file, an included file or a module is a chunk named by its file.
    const bool file = ar->source && ar->source[0] == '@';
    const std::uint32_t environment = environmentOfChunk(ar->source);
    const std::string script =
        file ? std::string(ar->source + 1) : environment ? state.scriptName(environment) : std::string();
    // A function called straight from the game has no name of its own in Lua.
    std::string_view name =
        ar->name ? std::string_view(ar->name) : (ar->istailcall ? std::string_view() : state.enteredFunction);
    if (!name.empty() && ar->name == nullptr && ar->what && std::strcmp(ar->what, "main") == 0) name = {};
    if (!name.empty()) where = "function '" + std::string(name) + "'";
    else where = ar->what && std::strcmp(ar->what, "main") == 0 ? "its main chunk" : "a function";
    if (!script.empty()) {
        where += " of script '" + script + "'";
        // (A view expression's lines are not a file's.)
        if (file && ar->currentline > 0) where += ", line " + std::to_string(ar->currentline);
    } else if (!environment && ar->currentline > 0) {
        where += std::string(" of ") + ar->short_src + ", line " + std::to_string(ar->currentline);
    }
    return where;
}

// The innermost frame of Lua code at or above level (library functions written in C
// are skipped: the script that called them is the one to name).
bool findScriptFrame(lua_State* L, int level, lua_Debug* ar) {
    for (; lua_getstack(L, level, ar); ++level) {
        if (!lua_getinfo(L, "S", ar)) return false;
        if (!ar->what || std::strcmp(ar->what, "C") != 0) return lua_getstack(L, level, ar) != 0;
    }
    return false;
}

void instructionHook(lua_State* L, lua_Debug* ar);

// Stops the running call from the game: from now on every instruction fails, so a
// script's own pcall cannot keep the loop alive; the next call from the game gets a
// fresh bound.
[[noreturn]] void stopRunaway(lua_State* L, lua_Debug* ar, bool outOfTime) {
    State& state = State::from(L);
    lua_sethook(L, &instructionHook, LUA_MASKCOUNT, 1);
    state.instructionsLeft = 0;
    char message[512];
    {
        const std::string where = ar ? describeFrame(L, ar) : std::string();
        const std::string bound = outOfTime ? "more than " + std::to_string(timeLimit().count()) + " ms"
                                            : "more than " + std::to_string(instructionLimit()) + " instructions";
        const std::string text =
            std::string(kRunawayMessage) + " in " + (where.empty() ? "a script" : where) + " (" + bound + ")";
        std::snprintf(message, sizeof message, "%s", text.c_str());
    }
    lua_pushstring(L, message);
    lua_error(L);
    std::abort();  // lua_error does not return
}

// Runs every kHookPeriod instructions of every call from C++ into Lua (and at every
// instruction once the watchdog found the call past its time); once the call has
// used up its bound or its time, it stops the script with an error naming it.
void instructionHook(lua_State* L, lua_Debug* ar) {
    State& state = State::from(L);
    if (state.protectedCallDepth == 0) return;
    const int period = lua_gethookcount(L);
    state.instructionsLeft -= period;
    // Past its time it is the time that is named, also on the instructions that fail
    // one by one after a stop that the script caught with pcall.
    const bool outOfTime = state.outOfTime();
    if (outOfTime || state.instructionsLeft <= 0) stopRunaway(L, ar, outOfTime);
    // A stop the watchdog made just as an earlier call ended.
    if (period != kHookPeriod) lua_sethook(L, &instructionHook, LUA_MASKCOUNT, kHookPeriod);
}

int protectedIndex(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}

int protectedNewIndex(lua_State* L) {
    lua_settable(L, 1);
    return 0;
}

int protectedFullCollect(lua_State* L) {
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}

}  // namespace

// ---- the time bound -------------------------------------------------------------------

namespace {

// The calling thread's processor-time clock once asked for (threadClock below). Its
// id names the thread: the thread that goes on in a child of fork() asks anew.
thread_local bool tThreadClockKnown = false;
thread_local clockid_t tThreadClock = CLOCK_THREAD_CPUTIME_ID;

}  // namespace

// One thread for the program that looks, a few dozen times a second, at the
// processor time of each thread that is running a call from the game, and stops
// the call that has taken more than its share. The thread sleeps while there is no
// script host.
class TimeWatchdog {
public:
    static TimeWatchdog& instance() {
        // Never destroyed: hosts may close after the program's statics are gone.
        static TimeWatchdog* watchdog = new TimeWatchdog;
        return *watchdog;
    }

    void add(State* state) {
        std::lock_guard<std::mutex> lock(mutex_);
        states_.push_back(state);
        if (!running_) {
            running_ = true;
            std::thread([this] { run(); }).detach();
        }
        wake_.notify_one();
    }

    void remove(State* state) {
        std::lock_guard<std::mutex> lock(mutex_);
        states_.erase(std::remove(states_.begin(), states_.end(), state), states_.end());
    }

private:
    TimeWatchdog() {
        // A child of fork() has no watchdog thread, nor its wait on wake_, and must not
        // inherit a held lock; its one thread is another, with a clock of its own.
        pthread_atfork([] { instance().mutex_.lock(); }, [] { instance().mutex_.unlock(); },
                       [] {
                           instance().running_ = false;
                           new (&instance().wake_) std::condition_variable;
                           tThreadClockKnown = false;
                           instance().mutex_.unlock();
                       });
    }

    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (states_.empty()) {
                wake_.wait(lock);
                continue;
            }
            const std::int64_t limit = std::chrono::nanoseconds(timeLimit()).count();
            for (State* state : states_) look(*state, limit);
            // A tenth of the bound between looks: a call is stopped at most that much
            // after its time, and its first moments before the first look are free.
            const auto pause = std::clamp<std::chrono::milliseconds>(timeLimit() / 10, std::chrono::milliseconds(1),
                                                                      std::chrono::milliseconds(50));
            wake_.wait_for(lock, pause);
        }
    }

    static constexpr std::int64_t kWholeCallTimes = 10;

    static void look(State& state, std::int64_t limit) {
        if (!state.timed_) return;
        State::Sample& seen = state.sample_;
        const std::uint64_t serial = state.callSerial_.load(std::memory_order_acquire);
        if ((serial & 1) == 0) {
            seen.serial = serial;
            return;
        }
        timespec t{};
        if (clock_gettime(state.callClock_.load(std::memory_order_relaxed), &t) != 0) return;
        const std::int64_t now = std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
        const std::uint64_t mark = state.workMark_.load(std::memory_order_relaxed);
        if (serial != seen.serial) {
            seen = {serial, mark, 0, 0, now};
            return;
        }
        // The time since the last look is the script's unless one call of the game's
        // own functions ran throughout (the same mark, with the game's bit, both
        // times): a level change or a battle start that a script asks for may take
        // long on a slow machine, and that is not the script's doing. Many short
        // calls of the game's functions count as the script's, and so that a script
        // cannot hide its work in the game's for ever, the call's whole time has a
        // bound too, many times longer.
        const std::int64_t passed = now - seen.last;
        if (!(mark == seen.mark && (mark & 1) != 0)) seen.used += passed;
        seen.whole += passed;
        seen.last = now;
        seen.mark = mark;
        if ((seen.used < limit && seen.whole < kWholeCallTimes * limit) ||
            state.stopSerial_.load(std::memory_order_relaxed) == serial)
            return;
        state.stopSerial_.store(serial, std::memory_order_relaxed);
        // Lua allows setting a hook from another thread; the running call's thread
        // takes the stop at its next instruction.
        if (lua_State* L = state.callThread_.load(std::memory_order_relaxed))
            lua_sethook(L, &instructionHook, LUA_MASKCOUNT, 1);
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<State*> states_;
    bool running_ = false;
};

namespace {

// The processor-time clock of the calling thread, as another thread can read it.
clockid_t threadClock() {
    if (!tThreadClockKnown) {
        if (pthread_getcpuclockid(pthread_self(), &tThreadClock) != 0) tThreadClock = CLOCK_THREAD_CPUTIME_ID;
        tThreadClockKnown = true;
    }
    return tThreadClock;
}

}  // namespace

void State::beginTimedCall(lua_State* L) {
    if (!timed_) return;
    callClock_.store(threadClock(), std::memory_order_relaxed);
    callThread_.store(L, std::memory_order_relaxed);
    callSerial_.store(callSerial_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

void State::endTimedCall() {
    if (!timed_) return;
    callSerial_.store(callSerial_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

Error::Error(std::string luaMessage, std::string traceback, std::string context)
    : Error(std::make_shared<const Parts>(Parts{std::move(luaMessage), std::move(traceback)}), std::move(context)) {}

// The base keeps no text of its own: what() is the shared one.
Error::Error(std::shared_ptr<const Parts> parts, std::string context)
    : std::runtime_error("lua: error"),
      parts_(std::move(parts)),
      context_(std::move(context)),
      what_(std::make_shared<const std::string>(joinWhat(parts_->message, parts_->traceback, context_))) {}

Error Error::withContext(const std::string& line) const {
    return Error(parts_, context_.empty() ? line : context_ + "\n" + line);
}

// Every allocation of a state goes through here: a request that would take the state
// past its cap is refused, which Lua turns into its "not enough memory" error (after
// an emergency collection and a second try) in the script that asked.
void* State::allocate(void* ud, void* block, std::size_t oldSize, std::size_t newSize) {
    State& state = *static_cast<State*>(ud);
    // Without a block, oldSize tells the kind of object, not a size.
    const std::size_t held = block ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        state.memoryUsed_ -= held;
        return nullptr;
    }
    if (newSize > held && newSize - held > state.memoryLimit_ - std::min(state.memoryUsed_, state.memoryLimit_)) {
        state.memoryRefused_ = true;
        return nullptr;
    }
    void* grown = std::realloc(block, newSize);
    if (!grown) {
        state.memoryRefused_ = true;
        return nullptr;
    }
    state.memoryUsed_ = state.memoryUsed_ - held + newSize;
    return grown;
}

State::State() : alive_(std::make_shared<const int>(0)), memoryLimit_(drav::lua::memoryLimit()) {
    L_ = lua_newstate(&State::allocate, this);
    if (!L_) throw Error("not enough memory to create a Lua state");
    *static_cast<State**>(lua_getextraspace(L_)) = this;
    lua_atpanic(L_, &panicHandler);
    // Set on the main thread so that every coroutine inherits it.
    lua_sethook(L_, &instructionHook, LUA_MASKCOUNT, kHookPeriod);
    timed_ = timeBoundEnabled();
    if (timed_) TimeWatchdog::instance().add(this);
}

void State::nameScript(std::uint32_t environment, const std::string& path) {
    scriptNames_.emplace_back(environment, path);
}

void State::forgetScript(std::uint32_t environment) {
    for (auto it = scriptNames_.begin(); it != scriptNames_.end(); ++it)
        if (it->first == environment) {
            scriptNames_.erase(it);
            return;
        }
}

std::string State::scriptName(std::uint32_t environment) const {
    for (const auto& [number, path] : scriptNames_)
        if (number == environment) return path;
    return {};
}

namespace {
constexpr std::string_view kActiveScript = "_ACTIVE_SCRIPT";
}

void State::setActiveScript(lua_State* L, lua_Integer number) {
    if (activeScriptKnown_ && activeScriptWritten_ == number) return;
    detail::ensureStack(L, 4);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    pushName(L, kActiveScript);
    lua_pushinteger(L, number);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    activeScriptWritten_ = number;
    activeScriptKnown_ = true;
}

lua_Integer State::activeScript(lua_State* L) {
    detail::ensureStack(L, 3);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    pushName(L, kActiveScript);
    lua_rawget(L, -2);
    const lua_Integer n = lua_tointeger(L, -1);
    lua_pop(L, 2);
    return n;
}

void State::pushName(lua_State* L, std::string_view name) {
    for (auto it = names_.rbegin(); it != names_.rend(); ++it)
        if (it->first.size() == name.size() && std::memcmp(it->first.data(), name.data(), name.size()) == 0) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, it->second);
            return;
        }
    lua_pushlstring(L, name.data(), name.size());
    // A handful of hook names covers the game; any others are pushed as they come.
    constexpr std::size_t kMaxNames = 32;
    if (names_.size() < kMaxNames && lua_checkstack(L, 1)) {
        lua_pushvalue(L, -1);
        names_.emplace_back(std::string(name), luaL_ref(L, LUA_REGISTRYINDEX));
    }
}

std::int64_t instructionLimit() { return gInstructionLimit.load(); }
void setInstructionLimit(std::int64_t limit) { gInstructionLimit.store(limit > 0 ? limit : 1); }

std::chrono::milliseconds timeLimit() { return std::chrono::milliseconds(gTimeLimitMs.load()); }
void setTimeLimit(std::chrono::milliseconds limit) { gTimeLimitMs.store(limit.count() > 0 ? limit.count() : 1); }
bool timeBoundEnabled() { return gTimeBound.load(); }
void setTimeBoundEnabled(bool enabled) { gTimeBound.store(enabled); }

std::size_t memoryLimit() { return gMemoryLimit.load(); }
void setMemoryLimit(std::size_t bytes) { gMemoryLimit.store(bytes); }

std::string scriptLocation(lua_State* L) {
    lua_Debug ar;
    if (!findScriptFrame(L, 1, &ar)) return {};
    return describeFrame(L, &ar);
}

std::string scriptPosition(lua_State* L) {
    lua_Debug ar;
    if (!findScriptFrame(L, 1, &ar) || !lua_getinfo(L, "Sl", &ar) || ar.currentline <= 0) return {};
    // A script file's chunk is named by its whole path; Lua's short form may cut it.
    const bool file = ar.source && ar.source[0] == '@';
    return (file ? std::string(ar.source + 1) : std::string(ar.short_src)) + ":" + std::to_string(ar.currentline) +
           ": ";
}

State::~State() {
    // References destroyed while the state closes (by __gc of userdata) must not
    // touch it any more.
    alive_.reset();
    // The watchdog may touch the state until it is off its list.
    if (timed_) TimeWatchdog::instance().remove(this);
    lua_close(L_);
}

void State::run(const std::string& text, const std::string& chunkName) {
    // Text run in the host itself may set the active script's global.
    activeScriptKnown_ = false;
    detail::StackGuard guard(L_);
    detail::ensureStack(L_, 2);
    lua_pushcfunction(L_, &detail::messageHandler);
    detail::loadText(L_, text.data(), text.size(), chunkName.c_str());
    detail::protectedCallAt(L_, guard.top() + 1, 0, 0);
}

void State::collectGarbage() {
    detail::StackGuard guard(L_);
    detail::ensureStack(L_, 2);
    lua_pushcfunction(L_, &detail::messageHandler);
    lua_pushcfunction(L_, &protectedFullCollect);
    detail::protectedCallAt(L_, guard.top() + 1, 0, 0);
}

namespace detail {

void raiseRunaway(lua_State* L, bool outOfTime) {
    lua_Debug ar;
    stopRunaway(L, findScriptFrame(L, 1, &ar) ? &ar : nullptr, outOfTime);
}

int messageHandler(lua_State* L) {
    if (lua_type(L, 1) != LUA_TSTRING && lua_type(L, 1) != LUA_TNUMBER) {
        if (!(luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING))
            lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    } else {
        lua_pushvalue(L, 1);
        lua_tostring(L, -1);
    }
    luaL_traceback(L, L, nullptr, 1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kTracebackKey);
    return 1;
}

Error errorFromStatus(lua_State* L, int status) {
    std::string message;
    std::string traceback;
    switch (status) {
        case LUA_ERRMEM: {
            // Lua raises it without a message handler, and the script's stack is gone
            // by now: name the script that was called.
            State& state = State::from(L);
            const lua_Integer active = state.lastActiveScript();
            const std::string script = active > 0 ? state.scriptName(static_cast<std::uint32_t>(active)) : "";
            message = "not enough memory";
            if (!script.empty()) message += " in script '" + script + "'";
            break;
        }
        case LUA_ERRRUN:
        case LUA_ERRSYNTAX:
        case LUA_ERRGCMM:
        case LUA_ERRERR: {
            const char* text = lua_tostring(L, -1);
            message = text ? text : "(error object is not a string)";
            break;
        }
        default:
            // A C++ exception that is no std::exception reached Lua's own catch.
            message = "caught (...) exception";
            break;
    }
    // Over the host's cap Lua says "not enough memory" (the string library's buffers
    // add "for buffer allocation"): say which limit it was.
    if (State::from(L).takeMemoryRefusal() && message.find("not enough memory") != std::string::npos)
        message += " (a script host may use " + std::to_string(State::from(L).memoryLimit() >> 20) + " MB)";
    if (status == LUA_ERRRUN && lua_checkstack(L, 2)) {
        if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kTracebackKey) == LUA_TSTRING) traceback = lua_tostring(L, -1);
        if (traceback.find('\n') == std::string::npos) traceback.clear();  // the header alone: no Lua frames
        lua_pop(L, 1);
        lua_pushnil(L);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &kTracebackKey);
    }
    return Error(std::move(message), std::move(traceback));
}

void protectedCallAt(lua_State* L, int handlerIndex, int nargs, int nresults) {
    State& state = State::from(L);
    if (state.protectedCallDepth == 0) {
        // A new bound for a new call from the game (also after a runaway made the
        // hook run at every instruction). Only our own code sets hooks (scripts have
        // no debug library).
        state.instructionsLeft = instructionLimit();
        state.takeMemoryRefusal();  // a refusal that a collection made good is no news
        lua_sethook(L, &instructionHook, LUA_MASKCOUNT, kHookPeriod);
        if (state.get() != L) lua_sethook(state.get(), &instructionHook, LUA_MASKCOUNT, kHookPeriod);
        state.beginTimedCall(L);
    }
    // A call the game makes from inside a bound function is the script's work again.
    const std::uint64_t mark = state.workMark();
    state.enterScriptWork();
    ++state.protectedCallDepth;
    const int status = lua_pcall(L, nargs, nresults, handlerIndex);
    --state.protectedCallDepth;
    state.restoreWork(mark);
    if (state.protectedCallDepth == 0) state.endTimedCall();
    if (status != LUA_OK) {
        Error error = errorFromStatus(L, status);
        lua_settop(L, handlerIndex - 1);
        throw error;
    }
}

void protectedCall(lua_State* L, int nargs, int nresults) {
    ensureStack(L, 1);
    const int functionIndex = lua_gettop(L) - nargs;
    lua_pushcfunction(L, &messageHandler);
    lua_insert(L, functionIndex);
    protectedCallAt(L, functionIndex, nargs, nresults);
    lua_remove(L, functionIndex);
}

void ensureStack(lua_State* L, int n) {
    if (!lua_checkstack(L, n)) throw Error("stack overflow (cannot grow the Lua stack)");
}

void loadText(lua_State* L, const char* text, std::size_t size, const char* chunkName) {
    const int status = loadBoundedText(L, text, size, chunkName);
    if (status != LUA_OK) {
        Error error = errorFromStatus(L, status);
        lua_pop(L, 1);
        throw error;
    }
}

void getIndexed(lua_State* L, int objIndex) {
    objIndex = lua_absindex(L, objIndex);
    ensureStack(L, 5);
    const int keyIndex = lua_gettop(L);
    // Follow __index through plain tables without leaving C; this is the common case
    // (a script environment falling back to _G) and cannot raise. Anything else (an
    // __index function, a userdata, nil) is indexed in protected mode.
    lua_pushvalue(L, objIndex);  // the table being searched
    for (int hops = 0; hops < 100 && lua_type(L, -1) == LUA_TTABLE; ++hops) {
        lua_pushvalue(L, keyIndex);
        if (lua_rawget(L, -2) != LUA_TNIL || !lua_getmetatable(L, -2)) {
            lua_replace(L, keyIndex);  // the value, or nil when there is no metatable
            lua_settop(L, keyIndex);
            return;
        }
        // stack: ... table nil metatable
        lua_pushliteral(L, "__index");
        const int handlerType = lua_rawget(L, -2);
        if (handlerType == LUA_TNIL) {
            lua_replace(L, keyIndex);
            lua_settop(L, keyIndex);
            return;
        }
        if (handlerType != LUA_TTABLE) {
            lua_settop(L, keyIndex + 1);  // leave the table whose handler is a function
            break;
        }
        lua_replace(L, keyIndex + 1);  // the handler table is searched next
        lua_settop(L, keyIndex + 1);
    }
    const int objectIndex = keyIndex + 1;
    lua_pushcfunction(L, &messageHandler);
    lua_pushcfunction(L, &protectedIndex);
    lua_pushvalue(L, objectIndex);
    lua_pushvalue(L, keyIndex);
    protectedCallAt(L, objectIndex + 1, 2, 1);  // the value lands above the handler
    lua_replace(L, keyIndex);
    lua_settop(L, keyIndex);
}

void setIndexed(lua_State* L, int objIndex) {
    objIndex = lua_absindex(L, objIndex);
    if (lua_type(L, objIndex) == LUA_TTABLE && !lua_getmetatable(L, objIndex)) {
        lua_rawset(L, objIndex);
        return;
    }
    if (lua_type(L, objIndex) == LUA_TTABLE) lua_pop(L, 1);
    ensureStack(L, 5);
    const int keyIndex = lua_gettop(L) - 1;
    lua_pushcfunction(L, &messageHandler);
    lua_pushcfunction(L, &protectedNewIndex);
    lua_pushvalue(L, objIndex);
    lua_pushvalue(L, keyIndex);
    lua_pushvalue(L, keyIndex + 1);
    protectedCallAt(L, keyIndex + 2, 3, 0);
    lua_settop(L, keyIndex - 1);
}

}  // namespace detail
}  // namespace drav::lua
