function onLoaded() local s = string.rep("x", 2 * 1024 * 1024 * 1024) end
function onEnter(first, elapsed) keep = {} for i = 1, 1e9 do keep[i] = ("y"):rep(1000) .. i end end
function tick(id) return #string.rep("", 1e15) + #table.move({}, 1, 1e15, 2) end
