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

function Effect.Digits(x, y, value, color)
    CreateDamageFontEffect(math.floor(x), math.floor(y), math.floor(value), color)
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
        if frame > 8 and frame <= 90 then
            Utility.Text(text, 640, 360, 4, Utility.WHITE, 2)
        end
        coroutine.yield()
    end
    Utility.WaitForever()
end
