-- What every enemy shares: making one of a kind, walking up to the player,
-- striking, taking blows, going down. A kind is a table of numbers and names
-- that its own script registers; a kind may name states of its own.
Enemy = {}

local kinds = {}
local STAGE_LEFT = -1950
local STAGE_RIGHT = 1950

-- Enemies alive on the stage, by handle.
Enemy.alive = {}
Enemy.count = 0
Enemy.defeated = 0

function Enemy.Register(kind)
    kinds[kind.name] = kind
end

function Enemy.GetKind(name)
    return kinds[name]
end

function Enemy.Reset()
    Enemy.alive = {}
    Enemy.count = 0
    Enemy.defeated = 0
end

-- The power of the blow the enemy strikes now, 0 when it strikes none.
function Enemy.GetPower(handle)
    local data = Utility.Data(handle)
    if data.kind == nil or not data.striking then
        return 0
    end
    return data.kind.power
end

function Enemy.Create(kindName, x)
    local kind = kinds[kindName]
    local handle = CreateGameObject(CreateGameObjectType.ENEMY, 0, -2)
    SpriteStudioDrawObjectSetSSDataChunk(handle, kind.data)
    SpriteStudioPlayerSetAnimationFile(handle, kind.pack)
    SetType(handle, ObjectType.ENEMY)
    SetGravityEffect(handle, true)
    SpriteStudioDrawObjectAddTerrainCollider(handle, ObjectType.OBSTACLE, 0, Vector2(-kind.halfWidth, 0),
        Vector2(kind.halfWidth, kind.height))
    SpriteStudioDrawObjectSetAttackDetectionData(handle, ObjectType.PLAYER, "EnemyAttackDetectionCallback")
    EnemySetDefenseDetectionCallbackName(handle, "EnemyDefenseDetection")
    EnemySetMaxLife(handle, kind.life)
    EnemySetLife(handle, kind.life)
    EnemySetScore(handle, kind.score)
    EnemySetDirection(handle, -Utility.Sign(x - Player.GetPosition().m_x))
    SetLocalPosition(handle, Vector3(Utility.Clamp(x, STAGE_LEFT, STAGE_RIGHT), kind.spawnHeight or -200, 0))
    local data = Utility.Data(handle)
    data.kind = kind
    data.cooldown = Utility.Random(20, kind.cooldown)
    -- Each keeps its own distance, so a group does not stand in one spot.
    data.reach = kind.range + Utility.Random(0, 30)
    data.attackSerial = 0
    Enemy.alive[handle] = true
    Enemy.count = Enemy.count + 1
    Utility.Face(handle, EnemyGetDirection(handle))
    Utility.ChangeState(handle, kind.appearState or "EnemyWalk")
    return handle
end

local function KeepOnStage(handle)
    local position = GetLocalPosition(handle)
    if position.m_x < STAGE_LEFT or position.m_x > STAGE_RIGHT then
        position.m_x = Utility.Clamp(position.m_x, STAGE_LEFT, STAGE_RIGHT)
        SetLocalPosition(handle, position)
    end
end

local function FacePlayer(handle)
    local dx = Player.GetPosition().m_x - GetLocalPosition(handle).m_x
    local direction = Utility.Sign(dx)
    EnemySetDirection(handle, direction)
    Utility.Face(handle, direction)
    return dx
end

function EnemyIdle(handle)
    Utility.PlayAnimation(handle, "neutral", true)
    while not Player.IsAlive() do
        coroutine.yield()
    end
    return Utility.ChangeState(handle, "EnemyWalk")
end

function EnemyWalk(handle)
    local data = Utility.Data(handle)
    local kind = data.kind
    Utility.PlayAnimation(handle, "walk", true)
    local walking = true
    while true do
        if not Player.IsAlive() then
            return Utility.ChangeState(handle, "EnemyIdle")
        end
        if data.cooldown > 0 then
            data.cooldown = data.cooldown - 1
        end
        local dx = FacePlayer(handle)
        if math.abs(dx) > data.reach then
            if not walking then
                Utility.PlayAnimation(handle, "walk", true)
                walking = true
            end
            SetInputForce(handle, Vector3(EnemyGetDirection(handle) * kind.speed, 0, 0))
        else
            if walking then
                Utility.PlayAnimation(handle, "neutral", true)
                walking = false
            end
            if data.cooldown <= 0 and IsGround(handle) then
                return Utility.ChangeState(handle, kind.attackState or "EnemyAttack")
            end
        end
        KeepOnStage(handle)
        coroutine.yield()
    end
end

-- One blow: the attack part of the animation hurts while striking is set.
function EnemyAttack(handle)
    local data = Utility.Data(handle)
    local kind = data.kind
    FacePlayer(handle)
    data.attackSerial = data.attackSerial + 1
    data.striking = true
    Utility.PlayAnimation(handle, "attack", false)
    for frame = 1, kind.attackLength do
        if frame == kind.swingFrame then
            PlaySound("swing")
            if kind.onSwing ~= nil then
                kind.onSwing(handle)
            end
        end
        coroutine.yield()
    end
    data.striking = false
    data.cooldown = kind.cooldown
    return Utility.ChangeState(handle, "EnemyWalk")
end

-- Frozen for the hit stop, then thrown back by the blow's push.
function EnemyDamage(handle)
    local data = Utility.Data(handle)
    data.striking = false
    Utility.PlayAnimation(handle, "damage", false)
    SpriteStudioPlayerPause(handle)
    while EnemyGetHitStopCount(handle) > 0 do
        EnemySetHitStopCount(handle, EnemyGetHitStopCount(handle) - 1)
        coroutine.yield()
    end
    SpriteStudioPlayerPlay(handle)
    local push = EnemyGetTempDamageExternalInfulence(handle)
    SetExternalInfluence(handle, Vector3(0, push.m_y, 0))
    for frame = 1, 20 do
        SetInputForce(handle, Vector3(push.m_x * (20 - frame) / 20, 0, 0))
        KeepOnStage(handle)
        coroutine.yield()
    end
    EnemySetHitComboCount(handle, 0)
    data.cooldown = math.max(data.cooldown, 20)
    return Utility.ChangeState(handle, "EnemyWalk")
end

function EnemyDown(handle)
    local data = Utility.Data(handle)
    data.striking = false
    data.down = true
    EnemyEnableDefenseDetection(handle, false)
    Utility.PlayAnimation(handle, "down", false)
    local push = EnemyGetTempDamageExternalInfulence(handle)
    SetExternalInfluence(handle, Vector3(0, push.m_y + 14, 0))
    for frame = 1, 50 do
        if frame < 16 then
            SetInputForce(handle, Vector3(push.m_x, 0, 0))
        end
        KeepOnStage(handle)
        coroutine.yield()
    end
    for frame = 1, 30 do
        if frame % 4 < 2 then
            SpriteStudioPlayerHide(handle)
        else
            SpriteStudioPlayerShow(handle)
        end
        coroutine.yield()
    end
    if Enemy.alive[handle] then
        Enemy.alive[handle] = nil
        Enemy.count = Enemy.count - 1
    end
    Utility.Remove(handle)
    Utility.WaitForever()
end

-- The player's strike reached this enemy's body (attacker: the player).
function EnemyDefenseDetection(handle, attackName, attacker, defenseName)
    local data = Utility.Data(handle)
    local strike = Player.CurrentStrike()
    if data.kind == nil or data.down or strike == nil or not EnemyIsDefenseDetection(handle) then
        return
    end
    local kind = data.kind
    local damage = math.floor(strike.damage * (kind.toughness or 1))
    local life = EnemyGetLife(handle) - damage
    EnemySetLife(handle, life)
    EnemySetHitComboCount(handle, EnemyGetHitComboCount(handle) + 1)
    local away = Utility.Sign(GetLocalPosition(handle).m_x - GetLocalPosition(attacker).m_x)
    EnemySetTempDamageExternalInfulence(handle, Vector3(away * strike.push * (kind.pushScale or 1), strike.lift, 0))
    EnemySetHitStopCount(handle, 5)
    Player.OnHitLanded(damage)
    GameDataAddScore(damage)
    local position = GetLocalPosition(handle)
    PlayerEffect.Hit(position.m_x - away * 20, position.m_y + kind.height * 0.6, Player.strike, damage)
    if life <= 0 then
        Enemy.defeated = Enemy.defeated + 1
        GameDataAddScore(EnemyGetScore(handle))
        return Utility.ChangeState(handle, kind.downState or "EnemyDown")
    end
    -- A heavy kind only flinches at the combo's last strike.
    if kind.flinchStrike == nil or Player.strike >= kind.flinchStrike then
        data.striking = false
        return Utility.ChangeState(handle, "EnemyDamage")
    end
end

-- This enemy's blow met something; only the player's body takes it, once a blow.
function EnemyAttackDetectionCallback(handle, attackName, other, otherName)
    local data = Utility.Data(handle)
    if not data.striking or otherName ~= "defense" or GetType(other) ~= ObjectType.PLAYER then
        return
    end
    if data.landedSerial == data.attackSerial then
        return
    end
    data.landedSerial = data.attackSerial
    CallPlayerDefenseDetection(other, attackName, handle, otherName)
end
