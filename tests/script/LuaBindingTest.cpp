// The typed layer over the Lua C API: errors in both directions, argument checks,
// conversions and usertypes.
#include <gtest/gtest.h>

#include "script/CoreTypes.h"
#include "script/Lua.h"
#include "script/ScriptHost.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace {

using namespace drav;
using namespace drav::lua;

// Counts its own destruction into the int it points at. The tests use it to see whether a bound
// function's locals were unwound when an error left that function. The counter must outlive every
// Counted.
struct Counted {
    int* destroyed;
    ~Counted() { ++*destroyed; }
};

class LuaBinding : public ::testing::Test {
protected:
    // host is declared before L, so host is built first and L reads the state from it. Swapping
    // the two declarations would call get() on a host not yet made.
    StatePtr host = newHost();
    lua_State* L = host->get();

    // Returns only the Lua message of the Error. When the code raises nothing, it records a
    // non-fatal failure and returns an empty string, on which the callers' find checks fail as
    // well.
    std::string runExpectingError(const std::string& code) {
        try {
            host->run(code, "=test");
        } catch (const Error& e) {
            return e.luaMessage();
        }
        ADD_FAILURE() << "no error from: " << code;
        return {};
    }
    // The expression is assigned to the global result and read back as T, so it has to be a Lua
    // expression, not a statement.
    template <class T>
    T evaluate(const std::string& expression) {
        host->run("result = " + expression, "=test");
        return globals(L).get<T>("result");
    }
};

TEST_F(LuaBinding, LuaErrorThroughBoundFunctionRunsDestructors) {
    int destroyed = 0;
    // A Lua error raised while the bound function's locals are alive: directly with
    // luaL_error, and from a script callback the function calls without protection.
    setGlobal(L, "raiseRaw", [&destroyed](lua_State* state) {
        Counted local{&destroyed};
        std::string text = "raised with a live string";
        luaL_error(state, "%s", text.c_str());
    });
    // The callback is invoked with lua_call, outside any protection, so its error passes through
    // this function's frame and its Counted.
    setGlobal(L, "callBack", [&destroyed](lua_State* state, Function f) {
        Counted local{&destroyed};
        f.push(state);
        lua_call(state, 0, 0);
    });

    const std::string raw = runExpectingError("raiseRaw()");
    EXPECT_NE(raw.find("raised with a live string"), std::string::npos) << raw;
    // One destruction for raiseRaw's local so far. The nested case below adds callBack's, and the
    // pcall adds a third.
    EXPECT_EQ(destroyed, 1);

    const std::string nested = runExpectingError("callBack(function() error('from the callback') end)");
    EXPECT_NE(nested.find("from the callback"), std::string::npos) << nested;
    EXPECT_EQ(destroyed, 2);

    // A script's pcall catches it too, and the state goes on working.
    host->run("ok, message = pcall(raiseRaw)", "=test");
    EXPECT_FALSE(globals(L).get<bool>("ok"));
    EXPECT_EQ(destroyed, 3);
    // The state still runs code after three errors have unwound through C++ frames.
    EXPECT_EQ(evaluate<int>("1 + 1"), 2);
}

TEST_F(LuaBinding, CppExceptionBecomesLuaError) {
    int destroyed = 0;
    setGlobal(L, "throwStd", [&destroyed]() {
        Counted local{&destroyed};
        throw std::out_of_range("position 9 out of range");
    });
    // A thrown string literal has type const char*, and its text becomes the message, as the
    // second case checks.
    setGlobal(L, "throwText", []() { throw "thrown text"; });
    setGlobal(L, "throwOther", []() { throw 42; });

    struct Case {
        const char* function;
        const char* message;
    };
    // Each case runs its function twice, once under pcall and once bare. Only throwStd holds a
    // Counted, so the count ends at 2.
    for (const Case& c : {Case{"throwStd", "position 9 out of range"}, Case{"throwText", "thrown text"}}) {
        // Seen by the script's pcall with exactly the exception's text...
        host->run(std::string("ok, message = pcall(") + c.function + ")", "=test");
        EXPECT_FALSE(globals(L).get<bool>("ok"));
        EXPECT_EQ(globals(L).get<std::string>("message"), c.message);
        // ...and by C++ as Error when nothing catches it.
        try {
            host->run(std::string(c.function) + "()", "=test");
            ADD_FAILURE() << c.function;
        } catch (const Error& e) {
            EXPECT_EQ(e.luaMessage(), c.message);
            // rfind at position 0 is a starts-with test: what() must begin with the prefix
            // followed by the message.
            EXPECT_EQ(std::string(e.what()).rfind(std::string("lua: error: ") + c.message, 0), 0u) << e.what();
            EXPECT_NE(e.traceback().find("stack traceback:"), std::string::npos);
        }
    }
    EXPECT_EQ(destroyed, 2);

    // An exception of no standard type still ends as an Error, with the fixed text.
    try {
        host->run("throwOther()", "=test");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.luaMessage(), "caught (...) exception");
    }
    EXPECT_EQ(evaluate<int>("2 * 21"), 42);
}

// A CallError is told as Lua's own error() tells an error: the calling script's file
// and the line of the call come first, also when the script calls through pcall (the
// line of the pcall).
TEST_F(LuaBinding, ACallErrorNamesTheCallingScriptsFileAndLineFirst) {
    int destroyed = 0;
    setGlobal(L, "refuse", [&destroyed]() {
        Counted local{&destroyed};
        throw CallError("refuse: not now");
    });
    // A chunk name that starts with '@' marks a file name in Lua, and messages show it without the
    // '@'.
    const std::string chunk = "@Scripts/Levels/Village.lua";
    try {
        // refuse is called on the chunk's second line, which is the :2 in the expected message.
        host->run("local a = 1\nrefuse()\n", chunk);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.luaMessage(), "Scripts/Levels/Village.lua:2: refuse: not now");
        const std::string what = e.what();
        EXPECT_EQ(what.substr(0, what.find('\n')), "lua: error: Scripts/Levels/Village.lua:2: refuse: not now");
    }
    host->run("\n\nok, message = pcall(refuse)", chunk);
    EXPECT_EQ(globals(L).get<std::string>("message"), "Scripts/Levels/Village.lua:3: refuse: not now");
    EXPECT_EQ(destroyed, 2);
}

// The last check exercises number-to-string conversion: 234 becomes "234", whose size 3 plus 1
// gives 4.
TEST_F(LuaBinding, WrongArgumentTypeGivesLuaArgumentErrorText) {
    setGlobal(L, "takesCell", [](const IntVector2& cell) { return cell.x; });
    setGlobal(L, "takesText", [](int n, const std::string& text) { return text.size() + n; });
    setGlobal(L, "takesFunction", [](Function f) { return f.call<int>(); });

    struct Case {
        const char* code;
        const char* message;
    };
    // Each message uses the name the calling code used, so the local alias is reported as 'alias'.
    // When contains is called with a dot, the number 3 stands where the Rect belongs, so it is
    // argument #1 and a Rect is expected.
    const Case cases[] = {
        {"takesCell(5)", "bad argument #1 to 'takesCell' (IntVector2 expected, got number)"},
        {"takesCell(vec2.new(1, 2))", "bad argument #1 to 'takesCell' (IntVector2 expected, got vec2)"},
        {"takesCell()", "bad argument #1 to 'takesCell' (IntVector2 expected, got no value)"},
        {"takesText(1, nil)", "bad argument #2 to 'takesText' (string expected, got nil)"},
        {"takesText(1, {})", "bad argument #2 to 'takesText' (string expected, got table)"},
        {"takesFunction('f')", "bad argument #1 to 'takesFunction' (function expected, got string)"},
        {"local alias = takesCell; alias(true)", "bad argument #1 to 'alias' (IntVector2 expected, got boolean)"},
        // Methods count from the first argument after the object.
        {"Rect.new():contains(7)", "bad argument #1 to 'contains' (IntVector2 expected, got number)"},
        {"local r = Rect.new(); r.contains(3, IntVector2.new())",
         "bad argument #1 to 'contains' (Rect expected, got number)"},
        {"IntVector2.new(1, 2).z = 3", "IntVector2 has no field 'z'"},
    };
    for (const Case& c : cases) {
        const std::string message = runExpectingError(c.code);
        EXPECT_NE(message.find(c.message), std::string::npos) << c.code << "\n  gave: " << message;
    }
    // Numbers passed as strings are converted, as Lua does.
    EXPECT_EQ(evaluate<int>("takesText(1, 234)"), 4);
}

TEST_F(LuaBinding, OptionalIsEmptyForNil) {
    // Both nil and a missing argument give an empty optional. A value of another type is still an
    // argument error, as describe(3) shows.
    setGlobal(L, "describe", [](std::optional<IntVector2> cell) -> std::string {
        return cell ? cellText(*cell) : "none";
    });
    setGlobal(L, "maybeCell", [](bool give) -> std::optional<IntVector2> {
        if (give) return IntVector2(2, 3);
        return std::nullopt;
    });

    EXPECT_EQ(evaluate<std::string>("describe(nil)"), "none");
    EXPECT_EQ(evaluate<std::string>("describe()"), "none");
    EXPECT_EQ(evaluate<std::string>("describe(IntVector2.new(4, 5))"), "(4,5)");
    EXPECT_NE(runExpectingError("describe(3)").find("IntVector2 expected, got number"), std::string::npos);

    EXPECT_TRUE(evaluate<bool>("maybeCell(false) == nil"));
    EXPECT_EQ(evaluate<std::string>("tostring(maybeCell(true))"), "(2,3)");

    host->run("function give(x) return x end", "=test");
    // A Lua function that returns its argument lets result conversion be checked: nothing or nil
    // gives an empty optional, and a string gives an Error.
    Function give = globals(L).get<Function>("give");
    EXPECT_FALSE(give.call<std::optional<IntVector2>>());
    EXPECT_FALSE(give.call<std::optional<IntVector2>>(std::optional<IntVector2>{}));
    EXPECT_EQ(give.call<std::optional<IntVector2>>(IntVector2(7, 8)), IntVector2(7, 8));
    EXPECT_THROW(give.call<std::optional<IntVector2>>("text"), Error);
}

TEST_F(LuaBinding, IntegersRoundHalvesAwayFromZero) {
    setGlobal(L, "asInt", [](std::int32_t v) { return v; });
    setGlobal(L, "asUnsigned", [](std::uint32_t v) { return v; });
    struct Case {
        const char* expression;
        lua_Integer expected;
    };
    // Halves round away from zero (2.5 to 3, -2.5 to -3), and numeric text is read as a number
    // even with spaces around it. Text, nil, booleans, NaN and 1e300 give 0. 2^32 + 5 gives 5, its
    // value modulo 2^32. asUnsigned(-1) gives 4294967295, the same 32 bits read as unsigned.
    const Case cases[] = {
        {"asInt(2.5)", 3},       {"asInt(-2.5)", -3},     {"asInt(2.4999)", 2},  {"asInt('12')", 12},
        {"asInt(' 7.5 ')", 8},   {"asInt('x')", 0},       {"asInt(nil)", 0},     {"asInt(true)", 0},
        {"asInt(0/0)", 0},       {"asInt(1e300)", 0},     {"asInt(2^32 + 5)", 5}, {"asInt(-2^31)", -2147483648LL},
        {"asUnsigned(-1)", 4294967295LL},                 {"CRC32('')", 0},      {"CRC32('123456789')", 0xCBF43926LL},
    };
    for (const Case& c : cases) EXPECT_EQ(evaluate<lua_Integer>(c.expression), c.expected) << c.expression;
}

TEST_F(LuaBinding, CoreValueTypesAndOperators) {
    struct Case {
        const char* expression;
        const char* expected;
    };
    // IntVector2 uses the same rounding, so (1.5, -1.5) becomes (2,-2). vec2 and Color hold
    // floats, so concatenation prints 3.0 rather than 3. getmetatable answers with the type's
    // name.
    const Case cases[] = {
        {"tostring(IntVector2.new(3, -4))", "(3,-4)"},
        {"tostring(IntVector2.new())", "(0,0)"},
        {"tostring(IntVector2.new(1, 2) == IntVector2.new(1, 2))", "true"},
        {"tostring(IntVector2.new(1, 2) == IntVector2.new(2, 1))", "false"},
        {"tostring(IntVector2.new(1, 2) + IntVector2.new(10, 20))", "(11,22)"},
        {"tostring(IntVector2.new(1.5, -1.5))", "(2,-2)"},
        {"(function() local v = vec2.new(1, 2) * 3 return v.x .. ',' .. v.y end)()", "3.0,6.0"},
        {"(function() local v = 0.5 * vec2.new(4, 8) return v.x .. ',' .. v.y end)()", "2.0,4.0"},
        {"(function() local v = vec2.new(1, 2) + VEC2_ONE return v.x .. ',' .. v.y end)()", "2.0,3.0"},
        {"tostring(VEC2_ZERO.x == 0 and VEC2_ZERO.y == 0)", "true"},
        {"(function() local r = Rect.new() r.x, r.y, r.w, r.h = 1, 1, 2, 2 "
         "return tostring(r:contains(IntVector2.new(2, 2))) .. tostring(r:contains(IntVector2.new(3, 2))) end)()",
         "truefalse"},
        {"(function() local c = Color.new(0.5, 0.25, 1, 0) c.a = 1 return c.r .. c.g .. c.b .. c.a end)()",
         "0.50.251.01.0"},
        {"tostring(IntVector2.new().nothing)", "nil"},
        {"getmetatable(IntVector2.new())", "IntVector2"},
    };
    for (const Case& c : cases) EXPECT_EQ(evaluate<std::string>(c.expression), c.expected) << c.expression;

    // vec2 has no product of two vectors, and the error names the operand types that were tried.
    EXPECT_NE(runExpectingError("return vec2.new() * vec2.new()").find("no form of '__mul' takes (vec2, vec2)"),
              std::string::npos);
    // A value made in C++ reaches the script as a copy.
    IntVector2 cell(1, 1);
    // setGlobal copies cell. The script's assignment changes only the copy, which reads back as
    // (50,1) while cell stays (1,1).
    setGlobal(L, "cell", cell);
    host->run("cell.x = 50", "=test");
    EXPECT_EQ(cell.x, 1);
    EXPECT_EQ(globals(L).get<IntVector2>("cell"), IntVector2(50, 1));
}

TEST_F(LuaBinding, NumberConstructorsOfVectorAndColourAgreeWithEveryOtherForm) {
    // The plain call with numbers and every other form give values of one type,
    // and the forms the constructors do not take fail as before.
    struct Case {
        const char* expression;
        const char* expected;
    };
    // vec2.new(1, '2') does not take all numbers, so it goes through the general constructor,
    // which reads '2' as 2.
    const Case cases[] = {
        {"(function() local v = vec2.new(1.5, -2) return v.x .. ',' .. v.y end)()", "1.5,-2.0"},
        {"(function() local v = vec2.new() return v.x .. ',' .. v.y end)()", "0.0,0.0"},
        {"getmetatable(vec2.new(1, 2))", "vec2"},
        {"(function() local c = Color.new(1, 0.5, 0.25, 0) return c.r .. c.g .. c.b .. c.a end)()", "1.00.50.250.0"},
        {"getmetatable(Color.new(1, 1, 1, 1))", "Color"},
        {"(function() local v = vec2.new(2, 3) + vec2.new() return v.x .. ',' .. v.y end)()", "2.0,3.0"},
        // Not all numbers: the general constructor's reading of a numeric text.
        {"(function() local v = vec2.new(1, '2') return v.x .. ',' .. v.y end)()", "1.0,2.0"},
    };
    for (const Case& c : cases) EXPECT_EQ(evaluate<std::string>(c.expression), c.expected) << c.expression;
    // One number for vec2, or three for Color, matches no constructor form.
    for (const char* wrong : {"return vec2.new(1)", "return Color.new(1, 2, 3)"})
        EXPECT_NE(runExpectingError(wrong).find("new"), std::string::npos) << wrong;
}

TEST_F(LuaBinding, ReferencesOutlivingTheirHostAreInert) {
    host->run("t = {1, 2, 3}", "=test");
    Table t = globals(L).get<Table>("t");
    EXPECT_EQ(t.length(), 3u);
    // Once the host is released, t reports that it is not alive, and get throws an Error rather
    // than use the released state.
    host.reset();
    EXPECT_FALSE(t.alive());
    EXPECT_THROW(t.get<int>(1), Error);
}

}  // namespace
