-- Gauges and the stage's head-up display: the player's life, the score, the
-- time left and the combo counter.
Gauge = {}
PlayerGauge = {}

-- A bar in a dark frame, (x, y) its top left corner; full at first.
function Gauge.Create(x, y, width, height, color)
    local gauge = { width = width, height = height, color = color }
    gauge.frame = Utility.CreateSprite2D("white", x - 4, y - 4, width + 8, height + 8, Utility.LAYER_GAUGE_FRAME, 20)
    Utility.SetSpriteColor(gauge.frame, 0.1, 0.1, 0.15, 0.85)
    gauge.bar = Utility.CreateSprite2D("white", x, y, width, height, Utility.LAYER_GAUGE, 19)
    Utility.SetSpriteColor(gauge.bar, color.m_x, color.m_y, color.m_z, 1)
    return gauge
end

-- fraction from 0 (empty) to 1 (full).
function Gauge.Set(gauge, fraction)
    fraction = Utility.Clamp(fraction, 0, 1)
    SpriteDrawObjectSetVertexPositions(gauge.bar, Vector2(gauge.width * fraction, gauge.height))
    SpriteDrawObjectEnableDraw(gauge.bar, fraction > 0)
end

function Gauge.Show(gauge, shown)
    SpriteDrawObjectEnableDraw(gauge.frame, shown)
    SpriteDrawObjectEnableDraw(gauge.bar, shown)
end

-- A gauge made in an update is drawn from the next one, when the stage takes
-- its sprites in; a label put up beside it waits for this.
function Gauge.IsOnScreen(gauge)
    return GetExistenceFrame(gauge.frame) > 0
end

-- Hidden at once: a sprite that has had its update in this one would still be
-- drawn once more before it goes.
function Gauge.Remove(gauge)
    Gauge.Show(gauge, false)
    Utility.Remove(gauge.frame)
    Utility.Remove(gauge.bar)
end

-- The keys the stage is played with, shown for a while at its start.
local HINT_FRAMES = 300
local HINT_FADE_FRAMES = 60
local HINT_COLOR = Vector4(0.8, 0.85, 1, 1)
local COMBO_COLOR = Vector4(1, 0.85, 0.2, 1)
-- The counter stays a moment after the combo has ended.
local COMBO_SHOW_FRAMES = 60

local function KeyHint()
    local parts = {}
    for _, action in ipairs({ { "ATTACK", GameInput.GAME_INPUT_ATTACK }, { "JUMP", GameInput.GAME_INPUT_JUMP },
        { "PAUSE", GameInput.GAME_INPUT_PAUSE } }) do
        parts[#parts + 1] = action[1] .. " " .. Utility.ActionKeys(action[2])
    end
    return table.concat(parts, "   ")
end

-- The head-up display is an object of the stage: its update follows the play,
-- its draw puts up the text, so a frozen stage (under the pause or an end
-- banner) keeps showing what it showed.
function PlayerGauge.Create()
    PlayerGauge.life = Gauge.Create(40, 36, 400, 22, Vector3(0.2, 0.9, 0.3))
    PlayerGauge.combo = 0
    PlayerGauge.comboDamage = 0
    PlayerGauge.comboFrames = 0
    PlayerGauge.hint = KeyHint()
    PlayerGauge.hintFrames = HINT_FRAMES
    local handle = CreateGameObject(CreateGameObjectType.SCRIPT_OBJ, -50, 0)
    ScriptObjectSetDrawFunction(handle, "PlayerGaugeDraw")
    Utility.ChangeState(handle, "PlayerGaugeUpdate")
    return handle
end

local function LifeShown()
    return math.max(0, Player.lastLife or 0)
end

local function ShowLife()
    local maxLife = 3000
    if Player.handle ~= nil and IsExistence(Player.handle) then
        maxLife = PlayerGetMaxLife(Player.handle)
    end
    local fraction = LifeShown() / maxLife
    Gauge.Set(PlayerGauge.life, fraction)
    if fraction > 0.5 then
        SpriteDrawObjectSetVertexColors(PlayerGauge.life.bar, Vector3(0.2, 0.9, 0.3))
    elseif fraction > 0.25 then
        SpriteDrawObjectSetVertexColors(PlayerGauge.life.bar, Vector3(0.95, 0.8, 0.2))
    else
        SpriteDrawObjectSetVertexColors(PlayerGauge.life.bar, Vector3(0.95, 0.2, 0.15))
    end
end

-- The count and the damage of a combo are kept together, so the counter shows
-- one combo's numbers until it goes.
local function FollowCombo()
    if Player.combo >= 2 then
        PlayerGauge.combo = Player.combo
        PlayerGauge.comboDamage = GameDataGetComboDamage()
        PlayerGauge.comboFrames = COMBO_SHOW_FRAMES
    elseif PlayerGauge.comboFrames > 0 then
        PlayerGauge.comboFrames = PlayerGauge.comboFrames - 1
    end
end

function PlayerGaugeUpdate(handle)
    while true do
        ShowLife()
        FollowCombo()
        if PlayerGauge.hintFrames > 0 then
            PlayerGauge.hintFrames = PlayerGauge.hintFrames - 1
        end
        Golem.UpdateGauge()
        coroutine.yield()
    end
end

function PlayerGaugeDraw(handle)
    Utility.Text("LIFE " .. math.floor(LifeShown()), 40, 80, 1)
    local seconds = math.ceil(GameDataGetPlayFrame() / 60)
    local timeColor = Utility.WHITE
    if seconds <= 10 then
        timeColor = Vector4(1, 0.3, 0.2, 1)
    end
    Utility.Text(string.format("TIME %02d", seconds), 640, 40, 2, timeColor, 2)
    Utility.Text(string.format("SCORE %07d", GameDataGetScore()), 1240, 40, 1.5, Utility.WHITE, 1)
    if PlayerGauge.comboFrames > 0 then
        Utility.Text(PlayerGauge.combo .. " HITS", 60, 130, 2.5, COMBO_COLOR)
        Utility.Text("DAMAGE " .. PlayerGauge.comboDamage, 60, 170, 1, COMBO_COLOR)
    end
    if PlayerGauge.hintFrames > 0 then
        local alpha = math.min(1, PlayerGauge.hintFrames / HINT_FADE_FRAMES)
        Utility.Text(PlayerGauge.hint, 640, 680, 1, Vector4(HINT_COLOR.m_x, HINT_COLOR.m_y, HINT_COLOR.m_z, alpha), 2)
    end
    Golem.DrawGauge()
end
