-- Curves for the particle effect files in this folder.
--
-- An effect file names a curve by an expression that is evaluated once per particle
-- system, so it may name a function defined here ("fadeOut") or call a maker that
-- returns one ("fadeInOut(0.1, 0.6)"). The particle system calls the result every
-- frame for every particle:
--   alpha curves     function(age, lifetime) -> opacity 0..1
--   colour curves    function(age) -> Color (its alpha counts too)
--   scale curves     function(age) -> vec2
--   rotation curves  function(age) -> radians
-- Ages and lifetimes are in seconds. Besides these, effect files may call the
-- random-point functions randomGaussian2D(centre, sigma), randomInsideRect(size),
-- randomOnCircle(radius) and randomInsideSphere(centre, radius) in their
-- "ParticlePosition" and "ParticleVelocity" texts.

local function clamp01(x)
    if x < 0 then return 0 end
    if x > 1 then return 1 end
    return x
end

local function lerp(a, b, t)
    return a + (b - a) * t
end

-- Alpha --------------------------------------------------------------------------

-- Fully visible at birth, gone at the end of the lifetime.
function fadeOut(age, lifetime)
    if lifetime <= 0 then return 0 end
    return 1 - clamp01(age / lifetime)
end

-- Fades in over the first `inPart` of the lifetime and out from `outFrom` (both
-- fractions of the lifetime) to its end.
function fadeInOut(inPart, outFrom)
    return function(age, lifetime)
        if lifetime <= 0 then return 0 end
        local t = age / lifetime
        if inPart > 0 and t < inPart then return clamp01(t / inPart) end
        if t > outFrom and outFrom < 1 then return 1 - clamp01((t - outFrom) / (1 - outFrom)) end
        return 1
    end
end

-- Full until `start` seconds, then down to 0 over `length` seconds.
function fadeOutAt(start, length)
    return function(age)
        return 1 - clamp01((age - start) / length)
    end
end

-- A soft puff: rises to `peak` opacity at the middle of the lifetime and sinks again.
function puff(peak)
    return function(age, lifetime)
        if lifetime <= 0 then return 0 end
        return peak * math.sin(math.pi * clamp01(age / lifetime))
    end
end

-- Colour -------------------------------------------------------------------------

-- From one colour to another over `duration` seconds, then the second colour.
function colorRamp(from, to, duration)
    return function(age)
        local t = clamp01(age / duration)
        return Color.new(lerp(from.r, to.r, t), lerp(from.g, to.g, t), lerp(from.b, to.b, t), lerp(from.a, to.a, t))
    end
end

-- Through three colours: `first` at birth, `middle` at half of `duration`, `last` at
-- its end.
function colorRamp3(first, middle, last, duration)
    local head = colorRamp(first, middle, duration / 2)
    local tail = colorRamp(middle, last, duration / 2)
    return function(age)
        if age < duration / 2 then return head(age) end
        return tail(age - duration / 2)
    end
end

-- Scale --------------------------------------------------------------------------

-- From `from` to `to` times the sprite's size over `duration` seconds.
function grow(from, to, duration)
    return function(age)
        local s = lerp(from, to, clamp01(age / duration))
        return vec2.new(s, s)
    end
end

-- Rotation -----------------------------------------------------------------------

-- A steady turn of `speed` radians per second.
function spin(speed)
    return function(age)
        return age * speed
    end
end
