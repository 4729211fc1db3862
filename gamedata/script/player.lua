-- The player: walks, jumps, strikes a three-hit combo, takes damage and can be
-- knocked down. The stage makes the player and calls Enter; PlayerNeutral is the
-- first state and PlayerInputMonitoring runs in every update.
Player = {}

local START_X = -600
local WALK_SPEED = 9
local AIR_SPEED = 7
local JUMP_POWER = 36
local DAMAGE_FRAMES = 24
local DOWN_FRAMES = 60
local INVINCIBLE_FRAMES = 50
local COMBO_TIMEOUT = 120
-- The camera stops 1100 from the stage's middle and sees about 920 to each
-- side of that, so the player stays this close to the middle: whole in view
-- even lying knocked down at either end, and inside the stage's walls.
local EDGE_X = 1800

-- The combo: each strike's animation and length in updates, the update from
-- which the next strike may follow, and what a hit does.
local STRIKES = {
    { state = "PlayerAttack1", animation = "attack1", length = 24, chain = 10, step = 4,
      damage = 60, push = 5, lift = 0, attackState = PlayerState.STATE_ATTACK_STAND_01 },
    { state = "PlayerAttack2", animation = "attack2", length = 24, chain = 12, step = 5,
      damage = 80, push = 6, lift = 0, attackState = PlayerState.STATE_ATTACK_STAND_02 },
    { state = "PlayerAttack3", animation = "attack3", length = 36, chain = 36, step = 7,
      damage = 140, push = 12, lift = 18, attackState = PlayerState.STATE_ATTACK_STAND_03 },
}

-- No player until the stage makes one.
Player.strike = 0
Player.combo = 0
Player.invincible = 0
Player.down = false

local function ResetRun(handle)
    Player.handle = handle
    Player.direction = 1
    Player.strike = 0
    Player.strikeSerial = 0
    Player.invincible = 0
    Player.combo = 0
    Player.comboTimer = 0
    Player.down = false
    Player.downFinished = false
    Player.playOver = false
    Player.lastLife = PlayerGetLife(handle)
end

-- Back inside the edges after a step or a knock that went past them.
local function KeepInView(handle)
    local position = GetLocalPosition(handle)
    if position.m_x < -EDGE_X or position.m_x > EDGE_X then
        position.m_x = Utility.Clamp(position.m_x, -EDGE_X, EDGE_X)
        SetLocalPosition(handle, position)
    end
end

local function MoveInput()
    local move = 0
    if Utility.IsDown(GameInput.GAME_INPUT_LEFT) then
        move = move - 1
    end
    if Utility.IsDown(GameInput.GAME_INPUT_RIGHT) then
        move = move + 1
    end
    return move
end

local function Steer(handle, speed)
    local move = MoveInput()
    if move ~= 0 then
        Player.direction = move
        Utility.Face(handle, move)
        -- Walks up to an edge and stops there.
        local x = GetLocalPosition(handle).m_x
        SetInputForce(handle, Vector3(Utility.Clamp(x + move * speed, -EDGE_X, EDGE_X) - x, 0, 0))
    end
    return move
end

-- The state a grounded player goes to for this update's input, or nil.
local function GroundCommand(handle)
    if Utility.IsPressed(GameInput.GAME_INPUT_ATTACK) then
        return STRIKES[1].state
    elseif Utility.IsPressed(GameInput.GAME_INPUT_JUMP) and IsGround(handle) then
        return "PlayerJumpUp"
    elseif not IsGround(handle) and GetExternalInfluence(handle).m_y < -8 then
        return "PlayerJumpDown"
    end
    return nil
end

function Enter(handle)
    ResetRun(handle)
    SpriteStudioDrawObjectSetSSDataChunk(handle, "player")
    SpriteStudioPlayerSetAnimationFile(handle, "player")
    SetLocalPosition(handle, Vector3(START_X, -200, 0))
end

function Player.IsAlive()
    return Player.handle ~= nil and not Player.down and IsExistence(Player.handle)
end

-- Once the stage's end is decided no blow lands: the life the head-up display
-- shows then, and under the end banner, is the one the result counts.
function Player.EndPlay()
    Player.playOver = true
end

-- The life the player has now, which the head-up display shows from the
-- player's next update on.
function Player.LifeLeft()
    if Player.handle == nil or not IsExistence(Player.handle) then
        return math.max(0, Player.lastLife or 0)
    end
    return math.max(0, PlayerGetLife(Player.handle))
end

function Player.GetPosition()
    if Player.handle == nil then
        return Vector3(0, 0, 0)
    end
    return GetLocalPosition(Player.handle)
end

-- The strike that is hitting now, or nil.
function Player.CurrentStrike()
    if Player.strike == 0 then
        return nil
    end
    return STRIKES[Player.strike]
end

function Player.OnHitLanded(damage)
    Player.combo = Player.combo + 1
    Player.comboTimer = COMBO_TIMEOUT
    GameDataSetMaxCombo(Player.combo)
    GameDataAddComboDamage(damage)
end

local function EndCombo()
    Player.combo = 0
    Player.comboTimer = 0
    GameDataResetComboDamage()
end

function PlayerInputMonitoring(handle)
    Player.lastLife = PlayerGetLife(handle)
    KeepInView(handle)
    if Player.comboTimer > 0 then
        Player.comboTimer = Player.comboTimer - 1
        if Player.comboTimer == 0 then
            EndCombo()
        end
    end
    if Player.invincible > 0 then
        Player.invincible = Player.invincible - 1
        -- Blinks while no blow can land.
        if Player.invincible % 4 < 2 and Player.invincible > 0 then
            SpriteStudioPlayerHide(handle)
        else
            SpriteStudioPlayerShow(handle)
        end
    end
end

function PlayerNeutral(handle)
    Player.strike = 0
    Utility.PlayAnimation(handle, "neutral", true)
    while true do
        local command = GroundCommand(handle)
        if command ~= nil then
            return Utility.ChangeState(handle, command)
        end
        if MoveInput() ~= 0 then
            return Utility.ChangeState(handle, "PlayerWalk")
        end
        coroutine.yield()
    end
end

function PlayerWalk(handle)
    Utility.PlayAnimation(handle, "walk", true)
    while true do
        local command = GroundCommand(handle)
        if command ~= nil then
            return Utility.ChangeState(handle, command)
        end
        if Steer(handle, WALK_SPEED) == 0 then
            return Utility.ChangeState(handle, "PlayerNeutral")
        end
        coroutine.yield()
    end
end

function PlayerJumpUp(handle)
    PlaySound("jump")
    Utility.PlayAnimation(handle, "jump_up", true)
    SetExternalInfluence(handle, Vector3(0, JUMP_POWER, 0))
    coroutine.yield()
    while GetExternalInfluence(handle).m_y > 0 and not IsGround(handle) do
        Steer(handle, AIR_SPEED)
        coroutine.yield()
    end
    return Utility.ChangeState(handle, "PlayerJumpDown")
end

function PlayerJumpDown(handle)
    Utility.PlayAnimation(handle, "jump_down", true)
    while not IsGround(handle) do
        Steer(handle, AIR_SPEED)
        coroutine.yield()
    end
    return Utility.ChangeState(handle, "PlayerNeutral")
end

local function Strike(handle, index)
    local strike = STRIKES[index]
    Player.strike = index
    Player.strikeSerial = Player.strikeSerial + 1
    local queued = false
    Utility.PlayAnimation(handle, strike.animation, false)
    PlaySound("swing")
    for frame = 1, strike.length do
        if frame > 3 and Utility.IsPressed(GameInput.GAME_INPUT_ATTACK) then
            queued = true
        end
        if queued and frame >= strike.chain and STRIKES[index + 1] ~= nil then
            return Utility.ChangeState(handle, STRIKES[index + 1].state)
        end
        if frame <= 6 then
            SetInputForce(handle, Vector3(strike.step * Player.direction, 0, 0))
        end
        coroutine.yield()
    end
    Player.strike = 0
    return Utility.ChangeState(handle, "PlayerNeutral")
end

function PlayerAttack1(handle)
    return Strike(handle, 1)
end

function PlayerAttack2(handle)
    return Strike(handle, 2)
end

function PlayerAttack3(handle)
    return Strike(handle, 3)
end

-- Knocked back by the push the blow gave, then back on guard.
function PlayerDamage(handle)
    Player.strike = 0
    Utility.PlayAnimation(handle, "damage", false)
    local push = PlayerGetDamageExternalInfulence(handle)
    SetExternalInfluence(handle, Vector3(0, push.m_y, 0))
    for frame = 1, DAMAGE_FRAMES do
        SetInputForce(handle, Vector3(push.m_x * (DAMAGE_FRAMES - frame) / DAMAGE_FRAMES, 0, 0))
        coroutine.yield()
    end
    return Utility.ChangeState(handle, "PlayerNeutral")
end

-- Out of life: thrown down and stays there; the stage sees it and ends.
function PlayerDown(handle)
    Player.strike = 0
    Player.down = true
    SpriteStudioPlayerShow(handle)
    Utility.PlayAnimation(handle, "down", false)
    local push = PlayerGetDamageExternalInfulence(handle)
    SetExternalInfluence(handle, Vector3(0, push.m_y + 10, 0))
    for frame = 1, DOWN_FRAMES do
        if frame < 20 then
            SetInputForce(handle, Vector3(push.m_x, 0, 0))
        end
        coroutine.yield()
    end
    Player.downFinished = true
    Utility.WaitForever()
end

-- An enemy's blow reached the player's body: attacker is the enemy's handle.
function CallPlayerDefenseDetectionCallback(handle, attackName, attacker, defenseName)
    if Player.down or Player.playOver or Player.invincible > 0 or defenseName ~= "defense" then
        return
    end
    local power = Enemy.GetPower(attacker)
    if power <= 0 then
        return
    end
    Player.invincible = DAMAGE_FRAMES + INVINCIBLE_FRAMES
    EndCombo()
    local life = PlayerGetLife(handle) - power
    PlayerSetLife(handle, life)
    local away = Utility.Sign(GetLocalPosition(handle).m_x - GetLocalPosition(attacker).m_x)
    PlayerSetDamageExternalInfulence(handle, Vector3(away * 10, 12, 0))
    Utility.Face(handle, -away)
    Player.direction = -away
    PlayerEffect.Damaged(handle, power)
    if life <= 0 then
        Player.downFinished = false
        return Utility.ChangeState(handle, "PlayerDown")
    end
    return Utility.ChangeState(handle, "PlayerDamage")
end

-- The player's strike met something; only enemies' bodies take the blow, and
-- each strike lands on an enemy once.
function PlayerAttackDetectionCallback(handle, attackName, other, otherName)
    if Player.strike == 0 or otherName ~= "defense" or EnemyGetMaxLife(other) == 0 then
        return
    end
    local data = Utility.Data(other)
    if data.lastStrikeSerial == Player.strikeSerial then
        return
    end
    data.lastStrikeSerial = Player.strikeSerial
    EnemySetHitPlayerAttackState(other, STRIKES[Player.strike].attackState)
    CallEnemyDefenseDetection(other, attackName, handle, otherName)
end
