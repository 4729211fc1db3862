-- The stage: waves of bar humans, then the golem, against a time limit. The
-- director object runs the waves; its resident watch ends the stage in a
-- clear, a game over or a time up, and then the result follows.
Stage = {}

local TIME_LIMIT = 99 * 60
local SPAWN_GAP = 50

-- Each wave: the kinds in the order they come, and the side they come from
-- (1 ahead of the player, -1 behind).
local WAVES = {
    { { "red", 1 }, { "red", 1 }, { "red", -1 } },
    { { "blue", 1 }, { "red", -1 }, { "blue", -1 }, { "red", 1 } },
    { { "green", 1 }, { "blue", -1 }, { "green", -1 }, { "blue", 1 } },
    { { "golem", 1 } },
}

local END_MESSAGES = { clear = "GAME_CLEAR", over = "GAME_OVER", time = "TIME_UP" }

function StageInitialize()
    Stage.ending = nil
    Stage.wave = 0
    Stage.announce = 0
    Stage.remainingTime = 0
    Stage.playerLife = 0
    Stage.cleared = false
    Enemy.Reset()
    Golem.Reset()
    Effect.Reset()
    GameDataSetPlayFrame(TIME_LIMIT)
    Music.Play("stage")
    PlayerGauge.Create()
    local director = CreateGameObject(CreateGameObjectType.SCRIPT_OBJ, 10, 0)
    AddResidentState(director, "StageWatch", 0)
    Utility.ChangeState(director, "StageWaves")
end

-- The camera looks at the player, held within 1100 of the stage's middle, and
-- sees about 920 to either side of where it looks.
local VIEW_LIMIT_X = 1100
local VIEW_HALF_WIDTH = 920
-- A kind that drops in lands this far inside the view's edge, whole in sight,
-- and at least this far from the player, so it does not fall on the player.
local DROP_INSET = 250
local DROP_PLAYER_GAP = 400

-- Walkers come in from out of sight.
local function WalkInPlace(side)
    local x = Player.GetPosition().m_x + side * 1000
    if x > 1900 or x < -1900 then
        x = Player.GetPosition().m_x - side * 1000
    end
    return x
end

-- Where the player sees it land: inside the view on its side, or on the other
-- side where the view ends too near the player on its own.
local function DropInPlace(side)
    local playerX = Player.GetPosition().m_x
    local viewX = Utility.Clamp(playerX, -VIEW_LIMIT_X, VIEW_LIMIT_X)
    local x = viewX + side * (VIEW_HALF_WIDTH - DROP_INSET)
    if math.abs(x - playerX) < DROP_PLAYER_GAP then
        x = viewX - side * (VIEW_HALF_WIDTH - DROP_INSET)
    end
    return x
end

local function Spawn(kindName, side)
    local kind = Enemy.GetKind(kindName)
    if kind.dropsIntoView then
        Enemy.Create(kindName, DropInPlace(side))
    else
        Enemy.Create(kindName, WalkInPlace(side))
    end
end

function StageWaves(handle)
    Utility.Wait(60)
    for index, wave in ipairs(WAVES) do
        Stage.wave = index
        Stage.announce = 90
        for _, spawn in ipairs(wave) do
            Spawn(spawn[1], spawn[2])
            Utility.Wait(SPAWN_GAP)
        end
        while Enemy.count > 0 do
            coroutine.yield()
        end
        Utility.Wait(40)
    end
    Stage.cleared = true
    Utility.WaitForever()
end

-- Every update before the waves: the clock, the banner, and whether the stage is over.
function StageWatch(handle)
    Effect.Tick()
    if Stage.ending ~= nil then
        return
    end
    if Stage.announce > 0 then
        Stage.announce = Stage.announce - 1
        local text = "WAVE " .. Stage.wave
        if Stage.wave == #WAVES then
            text = "WARNING"
        end
        Utility.Text(text, 640, 300, 3, Vector4(1, 0.9, 0.4, 1), 2)
    end
    GameDataSubPlayFrame()
    local ending
    if Stage.cleared then
        ending = "clear"
    elseif Player.downFinished then
        ending = "over"
    elseif GameDataGetPlayFrame() <= 0 then
        ending = "time"
    end
    if ending ~= nil then
        Stage.ending = ending
        Player.EndPlay()
        Utility.ChangeState(handle, "StageEnd")
    end
end

-- The cut-in comes over the frozen stage and takes itself away after a
-- hundred updates; then the stage fades to the result.
function StageEnd(handle)
    Stage.remainingTime = math.ceil(GameDataGetPlayFrame() / 60)
    Stage.playerLife = Player.LifeLeft()
    if Stage.ending == "clear" then
        GameDataAddScore(Stage.remainingTime * 50 + Stage.playerLife)
    end
    Music.FadeOut(120)
    Utility.Wait(30)
    Send("SceneChanger", END_MESSAGES[Stage.ending], 0)
    -- The stage is not updated while the cut-in is shown.
    coroutine.yield()
    coroutine.yield()
    Utility.Wait(20)
    Fade.Out(40)
    Utility.Wait(45)
    Music.Stop()
    Send("SceneChanger", "RESULT", 0)
    Utility.WaitForever()
end
