-- The golem: the stage's last enemy. It drops in, shrugs off all but the
-- combo's last strike, and shakes the ground when its fist lands.
Golem = {}

local kind = {
    name = "golem",
    data = "golem",
    pack = "golem",
    height = 264,
    halfWidth = 45,
    life = 2400,
    speed = 2,
    power = 400,
    range = 110,
    cooldown = 100,
    score = 3000,
    -- The attack animation runs 60 updates; the fist lands at update 32.
    attackLength = 60,
    swingFrame = 32,
    toughness = 1,
    pushScale = 0.3,
    flinchStrike = 3,
    -- Falls from above the view, into it.
    spawnHeight = 700,
    dropsIntoView = true,
    appearState = "GolemAppear",
}

function kind.onSwing(handle)
    Send("Camera", "SHAKE", 0)
    PlaySound("hit")
end

Enemy.Register(kind)

function GolemAppear(handle)
    Utility.PlayAnimation(handle, "neutral", true)
    EnemyEnableDefenseDetection(handle, false)
    coroutine.yield()
    Utility.WaitWhile(function()
        return not IsGround(handle)
    end, 240)
    Send("Camera", "SHAKE", 0)
    PlaySound("hit")
    Golem.gauge = Gauge.Create(340, 660, 600, 18, Vector3(0.9, 0.4, 0.1))
    Golem.handle = handle
    EnemyEnableDefenseDetection(handle, true)
    Utility.Wait(40)
    return Utility.ChangeState(handle, "EnemyWalk")
end

-- The boss's gauge follows its life; called by the stage every update. It goes
-- with the golem once the golem has fallen and left the stage.
function Golem.UpdateGauge()
    if Golem.gauge == nil then
        return
    end
    if not IsExistence(Golem.handle) then
        Gauge.Remove(Golem.gauge)
        Golem.gauge = nil
        return
    end
    Gauge.Set(Golem.gauge, math.max(0, EnemyGetLife(Golem.handle)) / kind.life)
end

-- The name shows with the gauge's frame and bar, never without them.
function Golem.DrawGauge()
    if Golem.gauge ~= nil and Gauge.IsOnScreen(Golem.gauge) then
        Utility.Text("GOLEM", 340, 640, 1)
    end
end

function Golem.Reset()
    Golem.gauge = nil
    Golem.handle = nil
end
