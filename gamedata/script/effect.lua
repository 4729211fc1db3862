-- Effects of the stage: sparks, flash rings, damage digits, and the band that
-- cuts in when the stage ends.
Effect = {}

local SPARK_FRAMES = "effect_00,effect_01,effect_02,effect_03,effect_04,effect_05,effect_06,effect_07"
local FLASH_FRAMES = "effect_08,effect_09,effect_10,effect_11,effect_12,effect_13,effect_14,effect_15"

-- A particle playing the eight frames once, two updates each, lit additively.
local function Burst(frames, x, y, size, growth, spin)
    local handle = CreateGeneralParticle(0, 0, size, size, growth, growth, spin, 255, -12, 16)
    SetLocalPosition(handle, Vector3(x, y, 20))
    SpriteDrawObjectSetTextures(handle, frames)
    SpriteAnimationCalculatorSetInterval(handle, 2)
    SpriteDrawObjectSetBlendMode(handle, SpriteBlendMode.BLEND_ADD)
    return handle
end

function Effect.Spark(x, y, scale)
    Burst(SPARK_FRAMES, x, y, 120 * scale, 4, 6)
end

function Effect.Flash(x, y)
    Burst(FLASH_FRAMES, x, y, 100, 14, 0)
end

-- Damage numbers still showing: a digit rises one unit an update and is gone
-- after 46; it is 48 units high and the digits of a number stand 48 apart,
-- leftwards from the ones digit (96 apart from 1000 on).
local DIGIT_FRAMES = 46
local DIGIT_SIZE = 48
local LINE_GAP = 8
local shownDigits = {}
local clock = 0

-- The stage's updates, by which the numbers shown age; a frozen stage stops it.
function Effect.Tick()
    clock = clock + 1
end

function Effect.Reset()
    shownDigits = {}
    clock = 0
end

local function DigitSpan(value)
    local count = string.len(tostring(math.abs(value)))
    local width = DIGIT_SIZE
    if value >= 1000 then
        width = DIGIT_SIZE * 2
    end
    return count * width, width
end

-- Where a number shown at (x, y) now is seen; nil once it has gone.
local function Showing(shown)
    local age = clock - shown.born
    if age >= DIGIT_FRAMES then
        return nil
    end
    return shown.y + age
end

local function Overlaps(shown, left, right, y, height)
    local shownY = Showing(shown)
    return shownY ~= nil and left < shown.right and shown.left < right and
        math.abs(y - shownY) < (height + shown.height) / 2 + LINE_GAP
end

-- A number put up where another still shows goes above it, so quick hits read
-- one by one.
function Effect.Digits(x, y, value, color)
    x = math.floor(x)
    y = math.floor(y)
    value = math.floor(value)
    local span, height = DigitSpan(value)
    local left = x - span + height / 2
    local right = x + height / 2
    local kept = {}
    for _, shown in ipairs(shownDigits) do
        if Showing(shown) ~= nil then
            kept[#kept + 1] = shown
        end
    end
    shownDigits = kept
    local moved = true
    while moved do
        moved = false
        for _, shown in ipairs(shownDigits) do
            if Overlaps(shown, left, right, y, height) then
                y = math.floor(Showing(shown) + (height + shown.height) / 2 + LINE_GAP)
                moved = true
            end
        end
    end
    shownDigits[#shownDigits + 1] = { left = left, right = right, y = y, height = height, born = clock }
    CreateDamageFontEffect(x, y, value, color)
end

-- The cut-in: kind 0 game over, 1 stage clear, 2 time up. The band sweeps in,
-- holds under its words and sweeps out within the scene's hundred updates.
local CUTIN_TEXTS = { [0] = "GAME OVER", [1] = "STAGE CLEAR", [2] = "TIME UP" }
local CUTIN_COLORS = {
    [0] = Vector3(0.75, 0.15, 0.2),
    [1] = Vector3(0.2, 0.55, 0.95),
    [2] = Vector3(0.95, 0.65, 0.15),
}

function CreateEffectCutin(kind)
    if CUTIN_TEXTS[kind] == nil then
        kind = 0
    end
    local handle = Utility.CreateSprite2D("cutin", -Utility.SCREEN_WIDTH, 264, Utility.SCREEN_WIDTH, 192,
        Utility.LAYER_COVER, 10)
    local color = CUTIN_COLORS[kind]
    Utility.SetSpriteColor(handle, color.m_x, color.m_y, color.m_z, 0.9)
    Utility.Data(handle).text = CUTIN_TEXTS[kind]
    Utility.ChangeState(handle, "EffectCutinUpdate")
end

-- The words stand on the band only: they show in the updates in which the
-- band covers every glyph cell of them, as it sweeps in and as it sweeps out.
local CUTIN_TEXT_SCALE = 4
local CUTIN_GLYPH_WIDTH = 16

local function CutinTextCovered(text, bandLeft)
    local half = string.len(text) * CUTIN_GLYPH_WIDTH * CUTIN_TEXT_SCALE / 2
    local centre = Utility.SCREEN_WIDTH / 2
    return bandLeft <= centre - half and bandLeft + Utility.SCREEN_WIDTH >= centre + half
end

function EffectCutinUpdate(handle)
    local text = Utility.Data(handle).text
    for frame = 1, 99 do
        local x = 0
        if frame <= 12 then
            x = -Utility.SCREEN_WIDTH * (12 - frame) / 12
        elseif frame > 86 then
            x = Utility.SCREEN_WIDTH * (frame - 86) / 12
        end
        SetLocalPosition(handle, Vector3(x, 264, Utility.LAYER_COVER))
        if CutinTextCovered(text, x) then
            Utility.Text(text, 640, 360, CUTIN_TEXT_SCALE, Utility.WHITE, 2)
        end
        coroutine.yield()
    end
    Utility.WaitForever()
end
