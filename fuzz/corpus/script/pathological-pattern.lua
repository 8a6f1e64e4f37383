subject = string.rep("a", 3000)
function onEnter(first, elapsed) return string.find(subject, ".-.-.-b") end
function tick(id) for w in subject:gmatch("(.-)(.-)b") do end end
function chooseSpell(id) return (subject:gsub(".-.-.-b", "x")) end
