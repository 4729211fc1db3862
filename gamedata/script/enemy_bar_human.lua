-- The bar humans: figures that walk up and swing a bar. This file holds what
-- the family shares and its common, red kind; the other kinds change numbers.
BarHuman = {}

local defaults = {
    data = "enemy",
    height = 141,
    halfWidth = 24,
    range = 70,
    -- The attack animation runs 36 updates; the bar comes down at update 16 and
    -- reaches about 90 units ahead, so a kind strikes from no farther than that.
    attackLength = 36,
    swingFrame = 14,
}

-- A kind of the family: the defaults with the given numbers over them.
function BarHuman.Define(numbers)
    local kind = {}
    for key, value in pairs(defaults) do
        kind[key] = value
    end
    for key, value in pairs(numbers) do
        kind[key] = value
    end
    Enemy.Register(kind)
    return kind
end

BarHuman.Define({
    name = "red",
    pack = "enemy_red",
    life = 200,
    speed = 3,
    power = 150,
    cooldown = 90,
    score = 100,
})
