/*
 * Checks how C++ calls global Lua functions, directly or as coroutines, and how failures are
 * reported. Scripts append to a trace table that the tests read back, while lua_gettop before and
 * after a call shows whether the caller's stack was left alone. Failures come back as false, as
 * the given fallback or as FAILED, and they also reach the debug output and the counter of
 * C_LuaFailureLog. Tests that provoke them capture that output between StartDebugCapture and
 * StopDebugCapture.
 */
#include <string>
#include <vector>

#include "platform/DebugOutput.h"
#include "support/LuaObjectFixture.h"

using Game::State::C_LuaFailureLog;
using Game::State::CallLuaFunction;
using Game::State::CallLuaFunctionWithResult;
using Game::State::eResumeResult;

namespace {

using LuaCallTest = LuaObjectFixture;

TEST_F(LuaCallTest, ArgumentsArriveAsLuaValuesAndHandlesKeepTheirExactValue) {
    // The largest 32-bit handle shows up a wrong conversion: as a signed integer it would print
    // -1, as a single-precision float 4294967296. The format %.0f prints it in full without an
    // exponent.
    Run("function Take(h, text, n, ok) trace[#trace + 1] = string.format('%.0f %s %d %s', h, text, n, tostring(ok)) end");
    const int top = lua_gettop(L());
    EXPECT_TRUE(CallLuaFunction(L(), "Take", 4294967295u, Orvin::String("a"), -7, true));
    EXPECT_EQ(lua_gettop(L()), top);
    EXPECT_EQ(Trace(), "4294967295 a -7 true");
}

// Every failure counts as returning nothing and leaves the stack as it was.
TEST_F(LuaCallTest, FailedCallsCountAsReturningNothing) {
    Run("function Fails() error('broken') end\n"
        "function Boolean() return true end\n"
        "function One() return 1 end\n"
        "function Two() return 2 end\n"
        "function NumberText() return '1' end\n"
        "function Nothing() end\n"
        "function Huge() return 1e100 end\n"
        "function TwoToThe32() return 2^32 end\n"
        "function MinusHuge() return -math.huge end\n"
        "function MinusHalf() return -0.5 end\n"
        "function NotANumber() return 0/0 end\n"
        "NotAFunction = 5");
    // Each function is called once for a bool and once for an integer, and a value of the other
    // type gives the fallback, false or 0. So One is not true, Boolean is not 1, and the text '1'
    // is not converted to a number. The low 32 bits of 2^32 are all zero, so a plain cut would
    // give 0 where the largest integer is expected.
    struct Case {
        const char* name;
        bool as_bool;
        int as_int;
    } cases[] = {
        {"Fails", false, 0},      {"Missing", false, 0},   {"NotAFunction", false, 0},
        {"Boolean", true, 0},     {"One", false, 1},       {"Two", false, 2},
        {"NumberText", false, 0}, {"Nothing", false, 0},
        // Numbers beyond the integer range keep their sign and stay non-zero;
        // fractions are cut toward zero; NaN names no integer.
        {"Huge", false, 2147483647}, {"TwoToThe32", false, 2147483647}, {"MinusHuge", false, -2147483647 - 1},
        {"MinusHalf", false, 0},     {"NotANumber", false, 0},
    };
    Platform::StartDebugCapture();
    // The height alone would miss a call that pops one value too many and pushes another; the text
    // checked at the end shows that this slot still holds the same value.
    lua_pushstring(L(), "below");  // something of the caller's on the stack
    const int top = lua_gettop(L());
    for (const Case& c : cases) {
        EXPECT_EQ(CallLuaFunctionWithResult<bool>(L(), false, c.name), c.as_bool) << c.name;
        EXPECT_EQ(lua_gettop(L()), top) << c.name;
        EXPECT_EQ(CallLuaFunctionWithResult<std::int32_t>(L(), 0, c.name), c.as_int) << c.name;
        EXPECT_EQ(lua_gettop(L()), top) << c.name;
    }
    // Without a result to fetch, the return value tells only whether the call ran through, so
    // Nothing counts as a success.
    EXPECT_FALSE(CallLuaFunction(L(), "Fails"));
    EXPECT_FALSE(CallLuaFunction(L(), "Missing"));
    EXPECT_TRUE(CallLuaFunction(L(), "Nothing"));
    EXPECT_EQ(lua_gettop(L()), top);
    EXPECT_STREQ(lua_tostring(L(), -1), "below");
    lua_pop(L(), 1);
    Platform::StopDebugCapture();
}

// Scripts may guard their globals with a metatable whose __index raises on
// unknown names, or serve functions through it: the lookup is part of the
// protected call, and what __index serves is called like any global.
TEST_F(LuaCallTest, GlobalsGuardedOrServedByAMetatableAreLookedUpSafely) {
    // Lua consults __index only for names absent from _G, so trace and error are still found
    // directly, while Served exists only through the metatable.
    Run("setmetatable(_G, {__index = function(_, name)"
        " if name == 'Served' then return function(h) trace[#trace + 1] = 'served ' .. h; return true end end;"
        " error('undefined global ' .. name) end})");
    Platform::StartDebugCapture();
    lua_pushstring(L(), "below");
    const int top = lua_gettop(L());
    // An error raised by the lookup outside a protected call would reach Lua's panic handler and
    // end the program instead of returning false.
    EXPECT_FALSE(CallLuaFunction(L(), "Missing", 1u));
    EXPECT_EQ(lua_gettop(L()), top);
    EXPECT_FALSE(CallLuaFunctionWithResult<bool>(L(), false, "Missing"));
    EXPECT_EQ(lua_gettop(L()), top);
    EXPECT_TRUE(CallLuaFunction(L(), "Served", 1u));
    EXPECT_TRUE(CallLuaFunctionWithResult<bool>(L(), false, "Served", 2u));
    EXPECT_EQ(lua_gettop(L()), top);

    lua_State* missing = lua_newthread(L());
    // luaL_ref pops the new thread and anchors it in the registry. This keeps the collector from
    // freeing it and brings the main stack back to its earlier height.
    const int missing_ref = luaL_ref(L(), LUA_REGISTRYINDEX);
    EXPECT_EQ(Game::State::StartLuaThread(missing, L(), "Missing", 3u), eResumeResult::FAILED);
    lua_State* served = lua_newthread(L());
    const int served_ref = luaL_ref(L(), LUA_REGISTRYINDEX);
    EXPECT_EQ(Game::State::StartLuaThread(served, L(), "Served", 4u), eResumeResult::RETURNED);
    const std::vector<std::string> printed = Platform::StopDebugCapture();
    EXPECT_EQ(lua_gettop(L()), top);
    EXPECT_STREQ(lua_tostring(L(), -1), "below");
    lua_pop(L(), 1);
    for (const int r : {missing_ref, served_ref}) luaL_unref(L(), LUA_REGISTRYINDEX, r);
    // Only the calls to Served leave a trace; the number 3 is absent because it went to Missing.
    EXPECT_EQ(Trace(), "served 1 served 2 served 4");
    ASSERT_FALSE(printed.empty());
    // The script's own message must be the one written, not merely a note that a function was not
    // found.
    EXPECT_NE(printed[0].find("undefined global Missing"), std::string::npos) << printed[0];
}

TEST_F(LuaCallTest, AnErrorRepeatedEveryFrameIsWrittenOnce) {
    Run("function Fails() error('broken') end");
    Platform::StartDebugCapture();
    for (int frame = 0; frame < 100; ++frame) {
        CallLuaFunction(L(), "Fails");
        CallLuaFunction(L(), "Missing");
    }
    const std::vector<std::string> printed = Platform::StopDebugCapture();
    // Two different messages over 100 frames give two lines, while the counter takes in every
    // failure: 2 x 100 = 200.
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_NE(printed[0].find("broken"), std::string::npos) << printed[0];
    EXPECT_NE(printed[1].find("Missing"), std::string::npos) << printed[1];
    EXPECT_EQ(C_LuaFailureLog::GetFailureCount(), 200u);
}

TEST_F(LuaCallTest, ManyDifferentErrorsEndInOneNoticeAndSilence) {
    // Putting n into the message makes each of the 1000 errors different, so leaving out repeats
    // cannot keep the output short.
    Run("function Fails(n) error('broken ' .. n) end");
    Platform::StartDebugCapture();
    for (std::int32_t n = 0; n < 1000; ++n) CallLuaFunction(L(), "Fails", n);
    const std::vector<std::string> printed = Platform::StopDebugCapture();
    // The bounds accept 101 to 299 lines and so leave the exact limit open. The counter must go on
    // after the output has stopped.
    EXPECT_LT(printed.size(), 300u);
    EXPECT_GT(printed.size(), 100u);
    EXPECT_EQ(C_LuaFailureLog::GetFailureCount(), 1000u);
}

TEST_F(LuaCallTest, CoroutinesYieldReturnAndFailWithoutTouchingTheMainStack) {
    Run("function Steps(h) trace[#trace + 1] = 'start ' .. h; local got = coroutine.yield(1, 2, 3);"
        " trace[#trace + 1] = 'got ' .. tostring(got); coroutine.yield() end\n"
        "function Breaks() coroutine.yield(); error('inside') end");
    lua_State* main = L();
    const int top = lua_gettop(main);
    lua_State* thread = lua_newthread(main);
    const int ref = luaL_ref(main, LUA_REGISTRYINDEX);
    Platform::StartDebugCapture();
    // Steps yields three values here, and the empty stack below shows that they were dropped. Left
    // in place, they could be taken for arguments of the next resume.
    EXPECT_EQ(Game::State::StartLuaThread(thread, main, "Steps", 9u), eResumeResult::YIELDED);
    EXPECT_EQ(lua_gettop(thread), 0);
    EXPECT_EQ(Game::State::ResumeLuaThread(thread, main), eResumeResult::YIELDED);
    // The first resume ends at the second yield, and this one runs off the end of the function.
    // Another resume finds a dead coroutine and fails.
    EXPECT_EQ(Game::State::ResumeLuaThread(thread, main), eResumeResult::RETURNED);
    EXPECT_EQ(Game::State::ResumeLuaThread(thread, main), eResumeResult::FAILED);
    // The resume passes no values, so coroutine.yield returns nil inside the script.
    EXPECT_EQ(Trace(), "start 9 got nil");

    lua_State* breaking = lua_newthread(main);
    const int breaking_ref = luaL_ref(main, LUA_REGISTRYINDEX);
    EXPECT_EQ(Game::State::StartLuaThread(breaking, main, "Breaks"), eResumeResult::YIELDED);
    // The error comes after a yield, so it has to be caught by the resume and not only by the
    // start.
    EXPECT_EQ(Game::State::ResumeLuaThread(breaking, main), eResumeResult::FAILED);
    lua_State* missing = lua_newthread(main);
    const int missing_ref = luaL_ref(main, LUA_REGISTRYINDEX);
    EXPECT_EQ(Game::State::StartLuaThread(missing, main, "Missing"), eResumeResult::FAILED);
    Platform::StopDebugCapture();
    EXPECT_EQ(lua_gettop(main), top);
    // Dropping the references lets the collector free the threads; until here they had to stay
    // anchored.
    for (const int r : {ref, breaking_ref, missing_ref}) luaL_unref(main, LUA_REGISTRYINDEX, r);
}

}  // namespace
