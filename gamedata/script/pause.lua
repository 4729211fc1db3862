-- The pause, over the frozen stage: resume, or back to the menu.
Pause = {}

local ITEMS = { "RESUME", "BACK TO MENU" }
local ITEM_Y = 380
local ITEM_GAP = 60
-- The longest item, "BACK TO MENU", is 384 px wide: the bar leaves it a clear
-- margin on either side, and stays inside the panel.
local CURSOR_WIDTH = 440
local CURSOR_X = (Utility.SCREEN_WIDTH - CURSOR_WIDTH) / 2
local CURSOR_HEIGHT = 48

-- Farther first: the dimming over the stage, the panel behind the menu, the
-- highlight bar on the panel. Each lies nearer than the one drawn before it,
-- or the depth test would hide it behind that one; all stay behind the text.
local PANEL_LAYER = Utility.LAYER_COVER + 0.01
local CURSOR_LAYER = Utility.LAYER_COVER + 0.02

function CreatePause()
    Fade.EndFadeIn()
    local cover = Utility.CreateSprite2D("white", 0, 0, Utility.SCREEN_WIDTH, Utility.SCREEN_HEIGHT,
        Utility.LAYER_COVER, 100)
    Utility.SetSpriteColor(cover, 0, 0, 0.05, 0.6)
    local panel = Utility.CreateSprite2D("white", 400, 200, 480, 300, PANEL_LAYER, 80)
    Utility.SetSpriteColor(panel, 0.02, 0.03, 0.08, 0.8)
    Pause.cursor = Utility.CreateSprite2D("white", CURSOR_X, ITEM_Y - CURSOR_HEIGHT / 2, CURSOR_WIDTH, CURSOR_HEIGHT,
        CURSOR_LAYER, 50)
    Utility.SetSpriteColor(Pause.cursor, 0.25, 0.45, 0.9, 0.7)
    Pause.index = 1
    local handle = CreateGameObject(CreateGameObjectType.SCRIPT_OBJ, 0, 0)
    Utility.ChangeState(handle, "PauseMenu")
    PlaySound("decide")
    Music.Lower()
    -- A direction held into the pause does not move its cursor at once.
    Utility.RestartRepeats()
end

-- The fade to black of every way out to another screen, over this many updates.
local FADE_OUT_FRAMES = 30

local function Close(messages)
    for _, message in ipairs(messages) do
        Send("SceneChanger", message, 0)
    end
    Utility.WaitForever()
end

local function ShowPause(index)
    Utility.Text("PAUSE", 640, 260, 4, Utility.WHITE, 2)
    for i, item in ipairs(ITEMS) do
        Utility.Text(item, 640, ITEM_Y + (i - 1) * ITEM_GAP, 2, Utility.WHITE, 2)
    end
    SetLocalPosition(Pause.cursor, Vector3(CURSOR_X, ITEM_Y + (index - 1) * ITEM_GAP - CURSOR_HEIGHT / 2, CURSOR_LAYER))
end

-- To black and to silence like every other way out, the pause standing as it
-- was chosen meanwhile; the menu comes in the update after the fade's last.
local function LeaveToMenu()
    Music.FadeOut(FADE_OUT_FRAMES)
    for frame = 1, FADE_OUT_FRAMES + 2 do
        Fade.CoverBeneath(math.min(1, frame / FADE_OUT_FRAMES))
        ShowPause(Pause.index)
        coroutine.yield()
    end
    Music.Stop()
    -- The pause goes first, so the menu takes the stage's place.
    return Close({ "POP", "MENU" })
end

function PauseMenu(handle)
    while true do
        Pause.index = Utility.StepCursor(Pause.index, #ITEMS)
        ShowPause(Pause.index)
        local resume = Utility.IsPressed(GameInput.GAME_INPUT_PAUSE) or Utility.IsPressed(GameInput.GAME_INPUT_CANCEL)
        if Utility.IsPressed(GameInput.GAME_INPUT_DECIDE) then
            PlaySound("decide")
            if Pause.index == 1 then
                resume = true
            else
                return LeaveToMenu()
            end
        end
        if resume then
            Music.Restore()
            return Close({ "POP" })
        end
        coroutine.yield()
    end
end
