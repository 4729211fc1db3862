-- The pause, over the frozen stage: resume, or back to the menu.
Pause = {}

local ITEMS = { "RESUME", "BACK TO MENU" }
local ITEM_Y = 380
local ITEM_GAP = 60

function CreatePause()
    local cover = Utility.CreateSprite2D("white", 0, 0, Utility.SCREEN_WIDTH, Utility.SCREEN_HEIGHT,
        Utility.LAYER_COVER, 100)
    Utility.SetSpriteColor(cover, 0, 0, 0.05, 0.6)
    Pause.cursor = Utility.CreateSprite2D("white", 440, 0, 400, 48, Utility.LAYER_COVER - 0.01, 50)
    Utility.SetSpriteColor(Pause.cursor, 0.25, 0.45, 0.9, 0.7)
    local handle = CreateGameObject(CreateGameObjectType.SCRIPT_OBJ, 0, 0)
    Utility.ChangeState(handle, "PauseMenu")
    PlaySound("decide")
    SetVolume("stage", 0.2)
end

local function Close(messages)
    for _, message in ipairs(messages) do
        Send("SceneChanger", message, 0)
    end
    Utility.WaitForever()
end

function PauseMenu(handle)
    local index = 1
    while true do
        Utility.Text("PAUSE", 640, 260, 4, Utility.WHITE, 2)
        index = Utility.StepCursor(index, #ITEMS)
        for i, item in ipairs(ITEMS) do
            Utility.Text(item, 640, ITEM_Y + (i - 1) * ITEM_GAP, 2, Utility.WHITE, 2)
        end
        SetLocalPosition(Pause.cursor, Vector3(440, ITEM_Y + (index - 1) * ITEM_GAP - 24, Utility.LAYER_COVER - 0.01))
        local resume = Utility.IsPressed(GameInput.GAME_INPUT_PAUSE) or Utility.IsPressed(GameInput.GAME_INPUT_CANCEL)
        if Utility.IsPressed(GameInput.GAME_INPUT_DECIDE) then
            PlaySound("decide")
            if index == 1 then
                resume = true
            else
                -- The pause goes first, so the menu takes the stage's place.
                Music.Stop()
                return Close({ "POP", "MENU" })
            end
        end
        if resume then
            SetVolume("stage", 0.45)
            return Close({ "POP" })
        end
        coroutine.yield()
    end
end
