-- The heavy bar human: slow, hard to bring down, and its blows hurt.
BarHuman.Define({
    name = "green",
    pack = "enemy_green",
    life = 420,
    speed = 2,
    power = 220,
    cooldown = 110,
    score = 250,
    toughness = 0.8,
    pushScale = 0.6,
})
