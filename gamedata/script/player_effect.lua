-- What the player's blows and the blows the player takes look and sound like.
PlayerEffect = {}

local HIT_COLOR = Vector3(1, 0.9, 0.3)
local HURT_COLOR = Vector3(1, 0.3, 0.25)

-- A strike landed at (x, y) of the stage; the combo's last one shakes the view.
function PlayerEffect.Hit(x, y, strikeIndex, damage)
    PlaySound("hit")
    Effect.Spark(x, y, 1 + strikeIndex * 0.25)
    if strikeIndex >= 3 then
        Effect.Flash(x, y)
        Send("Camera", "SHAKE", 0)
    end
    Effect.Digits(x, y + 40, damage, HIT_COLOR)
end

function PlayerEffect.Damaged(handle, damage)
    local position = GetLocalPosition(handle)
    PlaySound("damage")
    Send("Camera", "SHAKE", 0)
    Effect.Spark(position.m_x, position.m_y + 90, 1.2)
    Effect.Digits(position.m_x, position.m_y + 170, damage, HURT_COLOR)
end
