-- The logo: fades in, holds, fades out, then the menu. A decide press cuts it short.
Logo = {}

local FADE_FRAMES = 40
local HOLD_FRAMES = 90

function CreateLogo()
    Utility.StartScreen()
    Logo.ended = false
    Logo.reported = false
    local handle = Utility.CreateSprite2D("logo", 384, 200, 512, 256, Utility.LAYER_PANEL, 0)
    SpriteDrawObjectSetVertexAlpha(handle, 0)
    Utility.ChangeState(handle, "LogoUpdate")
end

local function Skipped(frame)
    return frame > 20 and Utility.IsPressed(GameInput.GAME_INPUT_DECIDE)
end

function LogoUpdate(handle)
    local frame = 0
    local function Step(alpha)
        frame = frame + 1
        SpriteDrawObjectSetVertexAlpha(handle, alpha)
        coroutine.yield()
        return Skipped(frame)
    end
    local skipped = false
    -- The fade-out starts where a skip left the fade-in.
    local shown = 0
    for step = 1, FADE_FRAMES do
        shown = step
        skipped = Step(step / FADE_FRAMES)
        if skipped then
            break
        end
    end
    for _ = 1, HOLD_FRAMES do
        if skipped then
            break
        end
        skipped = Step(1)
    end
    for step = shown - 1, 0, -1 do
        Step(step / FADE_FRAMES)
    end
    Logo.ended = true
    Utility.WaitForever()
end

-- True once: the logo scene sends the menu's message on it.
function GetLogoSceneEndFlag()
    if Logo.ended and not Logo.reported then
        Logo.reported = true
        return true
    end
    return false
end
