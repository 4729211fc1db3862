-- The quick bar human: fast on its feet and quick to swing again, but it breaks
-- easily. The figure data has no blue colour pack, so this kind wears the yellow.
BarHuman.Define({
    name = "blue",
    pack = "enemy_yellow",
    life = 160,
    speed = 6,
    power = 120,
    cooldown = 45,
    score = 150,
    range = 60,
})
