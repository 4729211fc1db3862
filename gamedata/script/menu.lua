-- The menu: start, key configuration and exit. The configuration sets the pad
-- button of an action with left and right, or takes a key or a pad button
-- pressed after decide.
Menu = {}

local ITEMS = { "START", "KEY CONFIG", "EXIT" }
local ITEM_Y = 430
local ITEM_GAP = 56

local CONFIG_ROWS = {
    { "ATTACK", GameInput.GAME_INPUT_ATTACK },
    { "JUMP", GameInput.GAME_INPUT_JUMP },
    { "EXTRA", GameInput.GAME_INPUT_EXTRA },
    { "SPECIAL", GameInput.GAME_INPUT_SPECIAL },
    { "ASSAULT", GameInput.GAME_INPUT_ASSULT },
    { "DECIDE", GameInput.GAME_INPUT_DECIDE },
    { "CANCEL", GameInput.GAME_INPUT_CANCEL },
    { "PAUSE", GameInput.GAME_INPUT_PAUSE },
    { "DEFAULT" },
    { "BACK" },
}
local CONFIG_Y = 150
local CONFIG_GAP = 44
local PAD_BUTTONS = Utility.PAD_BUTTONS
local KEY_WAIT_FRAMES = 300
local FRAMES_PER_SECOND = 60
-- How long the configuration says that a prompt ran out with nothing taken.
local NOTICE_FRAMES = 90
local PROMPT_COLOR = Vector4(1, 0.9, 0.4, 1)
local HELP_COLOR = Vector4(0.8, 0.85, 1, 1)
-- Every key and pad button stays up this long before the prompt takes one, so
-- neither the key that opened it nor the next of a run of quick presses is
-- taken for the new key.
local KEY_SETTLE_FRAMES = 12

-- The keys a player may give an action. The four arrows are fixed: they walk
-- and move the cursors, and no action takes them.
local KEY_CODES = { 13, 27, 32 }
for code = 48, 57 do
    KEY_CODES[#KEY_CODES + 1] = code
end
for code = 65, 90 do
    KEY_CODES[#KEY_CODES + 1] = code
end
local WATCHED_KEYS = { 37, 38, 39, 40 }
for _, code in ipairs(KEY_CODES) do
    WATCHED_KEYS[#WATCHED_KEYS + 1] = code
end
local KeyName = Utility.KeyName
local PadButton = Utility.PadButton
local PadName = Utility.PadName

-- The panel and the highlight bar of the configuration are centred on its
-- title, and the rows' columns with them.
local CONFIG_PANEL_WIDTH = 936
local CONFIG_BAR_WIDTH = 800
local CONFIG_LABEL_X = 300
local CONFIG_PAD_X = 640
local CONFIG_KEY_X = 820

-- Farther first: the background, the panel behind the configuration rows, the
-- highlight bar. Each lies nearer than the one drawn before it, or the depth
-- test would hide it behind that one.
local CONFIG_PANEL_LAYER = Utility.LAYER_PANEL - 0.05
local CONFIG_PANEL_ALPHA = 0.8

function CreateMenu()
    Menu.exit = 0
    Menu.leaving = false
    Music.Play("menu")
    Menu.noticeFrames = 0
    Menu.panel = Utility.CreateSprite2D("white", (Utility.SCREEN_WIDTH - CONFIG_PANEL_WIDTH) / 2, 40,
        CONFIG_PANEL_WIDTH, 640, CONFIG_PANEL_LAYER, 80)
    Utility.SetSpriteColor(Menu.panel, 0.02, 0.03, 0.08, 0)
    Menu.cursor = Utility.CreateSprite2D("white", 440, 0, 400, 44, Utility.LAYER_PANEL, 50)
    Utility.SetSpriteColor(Menu.cursor, 0.25, 0.45, 0.9, 0.6)
    local handle = CreateGameObject(CreateGameObjectType.SCRIPT_OBJ, 0, 0)
    Utility.ChangeState(handle, "MenuMain")
end

function CreateMenuBackground()
    Utility.CreateSprite2D("menu_back", 0, 0, Utility.SCREEN_WIDTH, Utility.SCREEN_HEIGHT, Utility.LAYER_BACK, 100)
end

function IsExit()
    return Menu.exit or 0
end

local function PlaceCursor(x, y, width)
    SpriteDrawObjectSetVertexPositions(Menu.cursor, Vector2(width, 44))
    SetLocalPosition(Menu.cursor, Vector3(x, y - 22, Utility.LAYER_PANEL))
end

local function ShowMain(index)
    -- Named afresh each update: the key configuration may have just given
    -- decide another key.
    Utility.Text("SELECT WITH UP AND DOWN, DECIDE WITH " .. Utility.ActionKeys(GameInput.GAME_INPUT_DECIDE), 640,
        680, 1, HELP_COLOR, 2)
    for i, item in ipairs(ITEMS) do
        Utility.Text(item, 640, ITEM_Y + (i - 1) * ITEM_GAP, 2, Utility.WHITE, 2)
    end
    PlaceCursor(440, ITEM_Y + (index - 1) * ITEM_GAP, 400)
end

-- The menu stays as it was chosen while it fades out, until the scene goes:
-- leave runs in the update after the given number.
local function FadeOutThen(frames, leave)
    local frame = 0
    while true do
        ShowMain(Menu.mainIndex)
        frame = frame + 1
        if frame == frames + 1 then
            leave()
        end
        coroutine.yield()
    end
end

local function Leave(then_)
    Menu.leaving = true
    PlaySound("decide")
    Fade.Out(30)
    Music.FadeOut(30)
    return then_
end

function MenuMain(handle)
    Utility.RestartRepeats()
    local index = Menu.mainIndex or 1
    while true do
        -- Whichever gamepad is used in the menu plays the game.
        local pad = GetFirstInputPadNum()
        if pad >= 0 then
            SetActiveGamepad(pad)
        end
        SpriteDrawObjectSetVertexAlpha(Menu.panel, 0)
        index = Utility.StepCursor(index, #ITEMS)
        ShowMain(index)
        if Utility.IsPressed(GameInput.GAME_INPUT_DECIDE) then
            Menu.mainIndex = index
            if ITEMS[index] == "START" then
                return Utility.ChangeState(handle, Leave("MenuStart"))
            elseif ITEMS[index] == "KEY CONFIG" then
                PlaySound("decide")
                return Utility.ChangeState(handle, "MenuKeyConfig")
            else
                return Utility.ChangeState(handle, Leave("MenuExit"))
            end
        end
        coroutine.yield()
    end
end

function MenuStart(handle)
    FadeOutThen(32, function()
        Music.Stop()
        Send("SceneChanger", "GAME", 0)
    end)
end

function MenuExit(handle)
    FadeOutThen(32, function()
        Menu.exit = 1
    end)
end

-- framesLeft: the updates the key prompt still waits, nil while none is open.
local function ShowConfig(index, framesLeft)
    SpriteDrawObjectSetVertexAlpha(Menu.panel, CONFIG_PANEL_ALPHA)
    Utility.Text("KEY CONFIG", 640, 80, 3, Utility.WHITE, 2)
    for i, row in ipairs(CONFIG_ROWS) do
        local y = CONFIG_Y + (i - 1) * CONFIG_GAP
        local color = Utility.WHITE
        if i == index then
            color = PROMPT_COLOR
        end
        Utility.Text(row[1], CONFIG_LABEL_X, y, 1.5, color, 0)
        if row[2] ~= nil then
            Utility.Text(PadName(GetKeyConfig(row[2])), CONFIG_PAD_X, y, 1.5, color, 0)
            Utility.Text("KEY " .. KeyName(GetKeyboardConfig(row[2])), CONFIG_KEY_X, y, 1.5, color, 0)
        end
    end
    PlaceCursor((Utility.SCREEN_WIDTH - CONFIG_BAR_WIDTH) / 2, CONFIG_Y + (index - 1) * CONFIG_GAP, CONFIG_BAR_WIDTH)
    if framesLeft ~= nil then
        Utility.Text("PRESS A KEY OR A PAD BUTTON", 640, 616, 1.5, PROMPT_COLOR, 2)
        Utility.Text("TIME LEFT " .. math.ceil(framesLeft / FRAMES_PER_SECOND), 640, 652, 1, PROMPT_COLOR, 2)
    elseif Menu.noticeFrames > 0 then
        Utility.Text("NO KEY GIVEN - NOTHING CHANGED", 640, 640, 1.5, PROMPT_COLOR, 2)
    else
        Utility.Text("LEFT RIGHT: PAD BUTTON  DECIDE: NEW KEY  CANCEL: BACK", 640, 640, 1, HELP_COLOR, 2)
    end
end

-- Left and right step the pad button of the action; the assignment keeps each
-- button to one action by exchanging it with the one that had it.
local function StepPadButton(action)
    local step = 0
    if Utility.IsRepeated(GameInput.GAME_INPUT_LEFT) then
        step = -1
    elseif Utility.IsRepeated(GameInput.GAME_INPUT_RIGHT) then
        step = 1
    end
    if step ~= 0 then
        local button = PadButton(GetKeyConfig(action))
        if button == 0 then
            button = 1
        else
            button = (button - 1 + step) % PAD_BUTTONS + 1
        end
        SetKeyConfig(action, 2 ^ (button + 3))
        PlaySound("cursor")
    end
end

-- The first of the keys that is down, nil for none.
local function AnyKeyDown(codes)
    for _, code in ipairs(codes) do
        if GetKeyboardInput(code) then
            return code
        end
    end
    return nil
end

-- The lowest pad button held on pad 0, as its mask; nil for none.
local function AnyPadButton()
    local status = GetPadInputStatus()
    for button = 1, PAD_BUTTONS do
        local mask = 2 ^ (button + 3)
        if math.floor(status / mask) % 2 == 1 then
            return mask
        end
    end
    return nil
end

-- The key prompt for the action of row index: true when it was given a key
-- or a pad button, false when its time ran out first. The update that opens
-- it has drawn the configuration already, and the one that takes a key leaves
-- the drawing to the wait that follows: each update shows the screen once.
local function TakeKey(index, action)
    local frames = 0
    local quiet = 0
    coroutine.yield()
    while frames < KEY_WAIT_FRAMES and quiet < KEY_SETTLE_FRAMES do
        frames = frames + 1
        if AnyKeyDown(WATCHED_KEYS) ~= nil or AnyPadButton() ~= nil then
            quiet = 0
        else
            quiet = quiet + 1
        end
        ShowConfig(index, KEY_WAIT_FRAMES - frames + 1)
        coroutine.yield()
    end
    while frames < KEY_WAIT_FRAMES do
        frames = frames + 1
        local key = AnyKeyDown(KEY_CODES)
        local mask = AnyPadButton()
        if key ~= nil then
            SetKeyboardKeyConfig(action, key)
            return true
        elseif mask ~= nil then
            SetKeyConfig(action, mask)
            return true
        end
        ShowConfig(index, KEY_WAIT_FRAMES - frames + 1)
        coroutine.yield()
    end
    return false
end

-- Drawn from its first update on: the menu's last frame is followed at once by
-- the configuration. Decide's press was taken in the menu's update, and its
-- count is past 1 by now.
function MenuKeyConfig(handle)
    Utility.RestartRepeats()
    local index = 1
    Menu.noticeFrames = 0
    while true do
        if Menu.noticeFrames > 0 then
            Menu.noticeFrames = Menu.noticeFrames - 1
        end
        ShowConfig(index, nil)
        index = Utility.StepCursor(index, #CONFIG_ROWS)
        local row = CONFIG_ROWS[index]
        if row[2] ~= nil then
            StepPadButton(row[2])
        end
        if Utility.IsPressed(GameInput.GAME_INPUT_CANCEL) then
            PlaySound("decide")
            return Utility.ChangeState(handle, "MenuMain")
        elseif Utility.IsPressed(GameInput.GAME_INPUT_DECIDE) then
            PlaySound("decide")
            if row[1] == "BACK" then
                return Utility.ChangeState(handle, "MenuMain")
            elseif row[1] == "DEFAULT" then
                SetDefaultConfig()
            else
                Menu.noticeFrames = 0
                if TakeKey(index, row[2]) then
                    PlaySound("decide")
                else
                    Menu.noticeFrames = NOTICE_FRAMES
                end
                -- The new key would count as a press of whatever it now does.
                Utility.WaitWhile(function()
                    ShowConfig(index, nil)
                    return AnyKeyDown(WATCHED_KEYS) ~= nil or AnyPadButton() ~= nil
                end, KEY_WAIT_FRAMES)
            end
        end
        coroutine.yield()
    end
end
