#pragma once
// Our typed layer over Lua 5.3's C API: states and errors, value conversions and
// references, bound functions and usertypes. See the headers for the rules.
#include "script/LuaFunction.h"
#include "script/LuaState.h"
#include "script/LuaUsertype.h"
#include "script/LuaValue.h"
