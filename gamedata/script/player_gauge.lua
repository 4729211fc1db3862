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

function PlayerGauge.Create()
    PlayerGauge.life = Gauge.Create(40, 36, 400, 22, Vector3(0.2, 0.9, 0.3))
    local handle = CreateGameObject(CreateGameObjectType.SCRIPT_OBJ, -50, 0)
    Utility.ChangeState(handle, "PlayerGaugeUpdate")
    return handle
end

local function ShowLife()
    local life = math.max(0, Player.lastLife or 0)
    local maxLife = 3000
    if Player.handle ~= nil and IsExistence(Player.handle) then
        maxLife = PlayerGetMaxLife(Player.handle)
    end
    local fraction = life / maxLife
    Gauge.Set(PlayerGauge.life, fraction)
    if fraction > 0.5 then
        SpriteDrawObjectSetVertexColors(PlayerGauge.life.bar, Vector3(0.2, 0.9, 0.3))
    elseif fraction > 0.25 then
        SpriteDrawObjectSetVertexColors(PlayerGauge.life.bar, Vector3(0.95, 0.8, 0.2))
    else
        SpriteDrawObjectSetVertexColors(PlayerGauge.life.bar, Vector3(0.95, 0.2, 0.15))
    end
    Utility.Text("LIFE " .. math.floor(life), 40, 80, 1)
end

function PlayerGaugeUpdate(handle)
    local shownCombo = 0
    local comboShowFrames = 0
    while true do
        ShowLife()
        local seconds = math.ceil(GameDataGetPlayFrame() / 60)
        local timeColor = Utility.WHITE
        if seconds <= 10 then
            timeColor = Vector4(1, 0.3, 0.2, 1)
        end
        Utility.Text(string.format("TIME %02d", seconds), 640, 40, 2, timeColor, 2)
        Utility.Text(string.format("SCORE %07d", GameDataGetScore()), 1240, 40, 1.5, Utility.WHITE, 1)
        -- The counter stays a moment after the combo has ended.
        if Player.combo >= 2 then
            shownCombo = Player.combo
            comboShowFrames = 60
        elseif comboShowFrames > 0 then
            comboShowFrames = comboShowFrames - 1
        end
        if comboShowFrames > 0 then
            Utility.Text(shownCombo .. " HITS", 60, 130, 2.5, Vector4(1, 0.85, 0.2, 1))
            Utility.Text("DAMAGE " .. GameDataGetComboDamage(), 60, 170, 1, Vector4(1, 0.85, 0.2, 1))
        end
        Golem.UpdateGauge()
        coroutine.yield()
    end
end
