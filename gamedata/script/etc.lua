-- What the whole game shares: the resources loaded once at start, the screen
-- fades and the music.
Fade = {}
Music = {}

local FADE_IN = 1

function ResourceLoad()
    LoadGraph("data/graph/white", "white")
    LoadGraph("data/graph/logo", "logo")
    LoadGraph("data/graph/menu_back", "menu_back")
    LoadGraph("data/graph/effect", "effect")
    LoadGraph("data/graph/cutin", "cutin")
    -- effect_00 to effect_07 the spark, effect_08 to effect_15 the flash ring.
    LoadDivGraph("effect", 0, 0, 64, 64, 8, 2, 16, "effect")

    LoadSSData("data/ss/player.bin", "player")
    LoadSSData("data/ss/enemy.bin", "enemy")
    LoadSSData("data/ss/golem.bin", "golem")

    LoadSound("data/sound/cursor", "cursor", 0.5)
    LoadSound("data/sound/decide", "decide", 0.5)
    LoadSound("data/sound/swing", "swing", 0.35)
    LoadSound("data/sound/hit", "hit", 0.4)
    LoadSound("data/sound/jump", "jump", 0.3)
    LoadSound("data/sound/damage", "damage", 0.4)
    LoadSoundStream("data/sound/menu", "menu", 0.45, 0, 846720)
    LoadSoundStream("data/sound/stage", "stage", 0.45, 151200, 756000)
    Music.StartClock()
end

-- A black cover over the whole screen whose opacity steps each update until
-- it reaches its end; a fade-in is hidden then, a fade-out stays black.
local function CreateCover(fromAlpha, toAlpha, frames)
    local handle = Utility.CreateSprite2D("white", 0, 0, Utility.SCREEN_WIDTH, Utility.SCREEN_HEIGHT,
        Utility.LAYER_FADE, -1000)
    Utility.SetSpriteColor(handle, 0, 0, 0, fromAlpha)
    -- The fade keeps its numbers on the object: screen data may be cleared under it.
    SetGeneralVariable(handle, 0, math.floor(fromAlpha * 1000))
    SetGeneralVariable(handle, 1, math.floor(toAlpha * 1000))
    SetGeneralVariable(handle, 2, math.max(1, frames))
    ChangeState(handle, "FadeCoverUpdate", "", "")
    return handle
end

function FadeCoverUpdate(handle)
    local frames = GetGeneralVariable(handle, 2)
    local to = GetGeneralVariable(handle, 1) / 1000
    for frame = 1, frames do
        -- Read each update: a fade cut short has its start moved to its end.
        local from = GetGeneralVariable(handle, 0) / 1000
        SpriteDrawObjectSetVertexAlpha(handle, from + (to - from) * frame / frames)
        coroutine.yield()
    end
    if to <= 0 then
        -- Kept, undrawn, for a screen laid over this one to darken it with.
        SpriteDrawObjectEnableDraw(handle, false)
    end
    Utility.WaitForever()
end

local fadeIn = 0

-- Called by the menu, stage and result screens as they start: a new screen,
-- shown through a fade from black over the given number of updates.
function CreateFadeInOut(kind, frames)
    Utility.StartScreen()
    if kind == FADE_IN then
        fadeIn = CreateCover(1, 0, frames)
    else
        fadeIn = 0
        CreateCover(0, 1, frames)
    end
end

-- A screen opened over one still fading in (the pause over the stage's first
-- seconds) would stand under its cover: the fade-in ends at once.
function Fade.EndFadeIn()
    if fadeIn == 0 or not IsExistence(fadeIn) then
        return
    end
    SetGeneralVariable(fadeIn, 0, GetGeneralVariable(fadeIn, 1))
    SpriteDrawObjectSetVertexAlpha(fadeIn, 0)
end

-- To black over the given updates; the caller waits for it itself.
function Fade.Out(frames)
    return CreateCover(0, 1, frames)
end

-- The frozen screen under the pause, and the pause with it, to the given
-- opacity of black. A cover of the pause's own would not do: the pause is
-- queued for drawing before the screen under it, so the depth test would
-- hide that screen's sprites (the life bar) behind the cover instead of
-- darkening them. The frozen screen's own cover is drawn after all of them.
function Fade.CoverBeneath(alpha)
    if fadeIn == 0 or not IsExistence(fadeIn) then
        return
    end
    SetGeneralVariable(fadeIn, 0, math.floor(alpha * 1000))
    SetGeneralVariable(fadeIn, 1, math.floor(alpha * 1000))
    SpriteDrawObjectEnableDraw(fadeIn, true)
    SpriteDrawObjectSetVertexAlpha(fadeIn, alpha)
end

local playing = ""
local MUSIC_VOLUME = 0.45
-- Under the pause the music goes on, quieter.
local LOWERED_VOLUME = 0.2
-- The playing piece's volume: a fade of it runs from there.
local volume = 0
-- The playing piece is on its way to silence, and whether it is lowered.
local fadingOut = false
local lowered = false
-- The running fade-out's length, and the clock as it was asked for.
local fadeFrames = 0
local fadeAskedAt = nil

-- The frames as the sounds count them, one a frame whatever screen is on
-- top: the age of an object of the screen beneath all the others, which
-- updates in every frame. It is made as that screen starts, with the
-- resources, so it is that screen's.
local clock = 0

function Music.StartClock()
    clock = CreateGameObject(CreateGameObjectType.SCRIPT_OBJ, 0, 0)
end

local function Now()
    if clock == 0 or not IsExistence(clock) then
        return nil
    end
    return GetExistenceFrame(clock)
end

-- The updates the running fade-out still takes to silence, this one's step
-- among them; nil when the clock cannot tell.
local function FadeLeft()
    local now = Now()
    if now == nil or fadeAskedAt == nil then
        return nil
    end
    return fadeFrames - (now - fadeAskedAt)
end

-- The volume at once, in place of any fade: a fade asked for before the piece
-- plays waits until it does, and would then undo a volume set meanwhile.
local function SetLevel(name, level)
    SetVolume(name, level)
    SetVolumeFade(name, level, 0)
    volume = level
end

-- One piece at a time; asking for the piece that plays already lets it go on.
function Music.Play(name)
    if playing == name then
        return
    end
    Music.Stop()
    -- A piece stopped in the middle of a fade-out keeps that fade until it
    -- plays again, and the fade would carry on from here down to silence.
    SetLevel(name, MUSIC_VOLUME)
    PlaySound(name)
    playing = name
end

function Music.Stop()
    if playing ~= "" then
        StopSound(playing)
        playing = ""
    end
    fadingOut = false
    lowered = false
end

-- To silence within the given updates. Asked for again while one runs, the
-- fade goes on from where it has come to, and takes no longer than it had
-- left: a fade started afresh would run from the piece's volume, swelling
-- back to it first.
function Music.FadeOut(frames)
    if playing == "" then
        return
    end
    if fadingOut then
        local left = FadeLeft()
        if left == nil or left <= 0 then
            return
        end
        frames = math.min(frames, left)
        -- The step the running fade takes in this update, taken now.
        volume = volume * left / fadeFrames
        SetVolume(playing, volume)
    end
    SetVolumeFade(playing, 0, frames)
    fadingOut = true
    fadeFrames = frames
    fadeAskedAt = Now()
end

-- For a screen laid over the one whose music plays (the pause). A piece fading
-- out goes on fading from the lower volume, every step of it lower than it
-- would have been; it is lowered only once, for it may have faded out since.
-- The first pause over a fade-out finds it running: the stage takes no pause
-- after its end word, which goes out long before its music has faded.
function Music.Lower()
    if playing == "" or lowered then
        return
    end
    lowered = true
    if fadingOut then
        SetVolume(playing, LOWERED_VOLUME)
        volume = LOWERED_VOLUME
    else
        SetLevel(playing, LOWERED_VOLUME)
    end
end

-- Back to the full volume as that screen closes, unless the piece is on its
-- way out: the fade went on underneath and is not undone.
function Music.Restore()
    if playing == "" or fadingOut then
        return
    end
    lowered = false
    SetLevel(playing, MUSIC_VOLUME)
end
