-- Helpers every other script leans on: waiting inside state coroutines, input
-- edges, random numbers, per-object data, 2D sprites, text and animations.
Utility = {}

Utility.SCREEN_WIDTH = 1280
Utility.SCREEN_HEIGHT = 720

-- Depths of the screen layers. The screen's projection keeps only depths from
-- -1 (farthest) to 0 (nearest); anything outside is never drawn. The 2D sprites
-- are drawn after the text, so a sprite that must stay under the text lies
-- farther away than the text (-0.01); a nearer one covers what is drawn after it.
Utility.LAYER_BACK = -0.5
Utility.LAYER_PANEL = -0.3
-- The stage's gauges lie nearer than the covers of the pause and the end
-- banners: a frozen stage keeps its head-up display whole over them.
Utility.LAYER_GAUGE_FRAME = -0.04
Utility.LAYER_GAUGE = -0.03
Utility.LAYER_COVER = -0.05
-- The fades darken everything, the text included, so they lie nearest of all.
Utility.LAYER_FADE = -0.005

Utility.WHITE = Vector4(1, 1, 1, 1)

function Utility.Wait(frames)
    for _ = 1, frames do
        coroutine.yield()
    end
end

-- For a state that is done: it stays, and its object goes on as it is, until
-- something changes the state or ends the object.
function Utility.WaitForever()
    while true do
        coroutine.yield()
    end
end

-- Waits while the test holds, at most the given number of updates.
function Utility.WaitWhile(test, frames)
    local waited = 0
    while test() and waited < frames do
        waited = waited + 1
        coroutine.yield()
    end
end

function Utility.IsPressed(action)
    return InputStateGetKeyFrame(action) == 1
end

function Utility.IsDown(action)
    return InputStateGetKeyInput(action)
end

-- How long each action had been held as the screen opened, by action.
local heldAtOpening = {}

-- For a screen that opens: a hold carried into it repeats only once it has
-- been held long enough inside it, as though it had begun there.
function Utility.RestartRepeats()
    heldAtOpening = {}
    for action = 0, GameInput.GAME_INPUT_KEY_MAX_SIZE - 1 do
        heldAtOpening[action] = InputStateGetKeyFrame(action)
    end
end

-- True on the first update of a press, then again and again while it is held.
function Utility.IsRepeated(action)
    local held = InputStateGetKeyFrame(action)
    local before = heldAtOpening[action] or 0
    if held <= 1 or held < before then
        -- Let go of since the screen opened: a new hold counts whole.
        heldAtOpening[action] = 0
        before = 0
    end
    local inside = held - before
    return held == 1 or (inside > 20 and inside % 6 == 0)
end

function Utility.Clamp(value, low, high)
    if value < low then
        return low
    elseif value > high then
        return high
    end
    return value
end

function Utility.Sign(value)
    if value < 0 then
        return -1
    end
    return 1
end

-- A whole number from low to high, both included, from the game's generator.
function Utility.Random(low, high)
    return low + GetRand() % (high - low + 1)
end

-- Script-side data of the objects of the current screen, by handle.
local objectData = {}

function Utility.Data(handle)
    local data = objectData[handle]
    if data == nil then
        data = {}
        objectData[handle] = data
    end
    return data
end

function Utility.Forget(handle)
    objectData[handle] = nil
end

-- A new screen replaces the old one's objects, so their data goes too.
function Utility.StartScreen()
    objectData = {}
    Utility.RestartRepeats()
end

function Utility.Remove(handle)
    Utility.Forget(handle)
    SetExistence(handle, false)
end

-- A sprite in screen pixels whose top left corner stands at (x, y).
function Utility.CreateSprite2D(textures, x, y, width, height, layer, drawPriority)
    local handle = CreateGameObject(CreateGameObjectType.SPRITE_2D_OBJ, 0, drawPriority)
    SpriteDrawObjectSetTextures(handle, textures)
    SpriteDrawObjectSetVertexPositions(handle, Vector2(width, height))
    SpriteDrawObjectSetOrigin(handle, Vector2(0, 0))
    -- The screen's y grows downwards; without the mirror the image stands on its head.
    SpriteDrawObjectSetReverseDrawingY(handle, true)
    SetLocalPosition(handle, Vector3(x, y, layer))
    return handle
end

function Utility.SetSpriteColor(handle, red, green, blue, alpha)
    SpriteDrawObjectSetVertexColors(handle, Vector3(red, green, blue))
    SpriteDrawObjectSetVertexAlpha(handle, alpha)
end

-- The glyphs are centred on their pen positions, so a centred line would sit
-- half a glyph left of its x: it is moved back onto it.
local CENTRED = 2
local HALF_GLYPH = 8

-- Text centred on (x, y) for alignment 2, ending there for 1, starting there
-- for 0. The font knows the capital letters only.
function Utility.Text(text, x, y, scale, color, alignment)
    alignment = alignment or 0
    if alignment == CENTRED then
        x = x + HALF_GLYPH * scale
    end
    SpriteAlphanumericAddString(string.upper(text), 0, Vector2(x, y), Vector2(scale, scale), color or Utility.WHITE,
        alignment)
end

-- Restarts an animation of a SpriteStudio object from its first frame.
function Utility.PlayAnimation(handle, name, loop)
    SpriteStudioPlayerSetAnimation(handle, name)
    SpriteStudioPlayerSetCurrentFrame(handle, 0)
    SpriteStudioPlayerSetLoop(handle, loop)
    SpriteStudioPlayerPlay(handle)
end

function Utility.Face(handle, direction)
    SpriteStudioPlayerSetReverseDrawingX(handle, direction < 0)
end

function Utility.Position(handle)
    return GetLocalPosition(handle)
end

function Utility.ChangeState(handle, state)
    ChangeState(handle, state, "", "")
end

-- Menus: the index after a step up or down, wrapping round.
function Utility.StepCursor(index, count)
    if Utility.IsRepeated(GameInput.GAME_INPUT_UP) then
        PlaySound("cursor")
        return (index + count - 2) % count + 1
    elseif Utility.IsRepeated(GameInput.GAME_INPUT_DOWN) then
        PlaySound("cursor")
        return index % count + 1
    end
    return index
end

-- Names of keys and pad buttons as the key configuration shows them.
local KEY_NAMES = { [13] = "ENTER", [27] = "ESC", [32] = "SPACE", [37] = "LEFT", [38] = "UP", [39] = "RIGHT",
    [40] = "DOWN" }
-- The pad buttons an action can be given.
Utility.PAD_BUTTONS = 12

function Utility.KeyName(code)
    if KEY_NAMES[code] ~= nil then
        return KEY_NAMES[code]
    elseif (code >= 48 and code <= 57) or (code >= 65 and code <= 90) then
        return string.char(code)
    end
    return "#" .. code
end

-- The button number of a one-bit pad mask, 0 for anything else.
function Utility.PadButton(mask)
    for button = 1, Utility.PAD_BUTTONS do
        if mask == 2 ^ (button + 3) then
            return button
        end
    end
    return 0
end

function Utility.PadName(mask)
    local button = Utility.PadButton(mask)
    if button == 0 then
        return "#" .. mask
    end
    return "PAD " .. button
end

-- What an action is given now, as the player reads it: its key, then its pad
-- button ("Z / PAD 2").
function Utility.ActionKeys(action)
    return Utility.KeyName(GetKeyboardConfig(action)) .. " / " .. Utility.PadName(GetKeyConfig(action))
end
