-- The result: the run's score, best combo, time and life left, its place in
-- the ranking, and the three best results kept in "record".
Result = {}

local PLACE_NAMES = { "1ST", "2ND", "3RD" }
local ACCEPT_AFTER = 60

-- The place the score takes among the three best, or nil when it takes none.
local function PlaceOf(score)
    for index = 0, 2 do
        if GameDataGetRankingData(index).m_score < score then
            return index + 1
        end
    end
    return nil
end

function CreateResult()
    Music.Play("menu")
    local score = GameDataGetScore()
    Result.score = score
    Result.maxCombo = GameDataGetMaxCombo()
    Result.maxComboDamage = GameDataGetMaxComboDamage()
    Result.remainingTime = Stage.remainingTime or 0
    Result.playerLife = Stage.playerLife or 0
    Result.ending = Stage.ending
    Result.place = PlaceOf(score)
    if Result.place ~= nil then
        GameDataInsertRanking(score, Result.maxCombo, Result.maxComboDamage, Result.remainingTime, Result.playerLife)
    end
    Result.ranking = {}
    for index = 0, 2 do
        Result.ranking[index + 1] = GameDataGetRankingData(index)
    end
    Utility.CreateSprite2D("menu_back", 0, 0, Utility.SCREEN_WIDTH, Utility.SCREEN_HEIGHT, Utility.LAYER_BACK, 100)
    local panel = Utility.CreateSprite2D("white", 240, 60, 800, 600, Utility.LAYER_PANEL, 50)
    Utility.SetSpriteColor(panel, 0.02, 0.03, 0.08, 0.75)
    local handle = CreateGameObject(CreateGameObjectType.SCRIPT_OBJ, 0, 0)
    Utility.ChangeState(handle, "ResultShow")
end

local TITLES = { clear = "STAGE CLEAR", over = "GAME OVER", time = "TIME UP" }

local GOLD = Vector4(1, 0.85, 0.3, 1)
local EMPTY_COLOR = Vector4(0.6, 0.62, 0.7, 1)

-- A place no result has taken yet holds zeros; a score must beat the place's to
-- take it, so a run of 0 takes none, unless a damaged or edited "record" holds
-- scores below 0: the place that run took shows it all the same.
local function RankingLine(place, entry)
    if entry.m_score == 0 and place ~= Result.place then
        return string.format("%s  EMPTY - A SCORE ABOVE 0 TAKES IT", PLACE_NAMES[place]), EMPTY_COLOR
    end
    local color = Utility.WHITE
    if place == Result.place then
        color = GOLD
    end
    return string.format("%s %7d  COMBO %3d  TIME %2d  LIFE %4d", PLACE_NAMES[place], entry.m_score,
        entry.m_max_combo, entry.m_remaing_time, entry.m_player_life), color
end

local function Line(label, value, y)
    Utility.Text(label, 320, y, 1.5, Utility.WHITE, 0)
    Utility.Text(value, 960, y, 1.5, Utility.WHITE, 1)
end

local function ShowResult(frame)
    Utility.Text(TITLES[Result.ending] or "RESULT", 640, 110, 3, GOLD, 2)
    Line("SCORE", tostring(Result.score), 190)
    Line("BEST COMBO", tostring(Result.maxCombo), 230)
    Line("TIME LEFT", tostring(Result.remainingTime), 270)
    Line("LIFE LEFT", tostring(Result.playerLife), 310)
    if Result.place ~= nil then
        Utility.Text("RANK IN: " .. PLACE_NAMES[Result.place], 640, 370, 2, GOLD, 2)
    else
        Utility.Text("NO RANK", 640, 370, 2, Utility.WHITE, 2)
    end
    Utility.Text("BEST RESULTS", 640, 430, 1.5, Utility.WHITE, 2)
    for place, entry in ipairs(Result.ranking) do
        local text, color = RankingLine(place, entry)
        Utility.Text(text, 640, 470 + (place - 1) * 36, 1, color, 2)
    end
    if frame > ACCEPT_AFTER then
        Utility.Text("PRESS DECIDE", 640, 620, 1.5, Vector4(0.8, 0.85, 1, 1), 2)
    end
end

function ResultShow(handle)
    local frame = 0
    while true do
        frame = frame + 1
        ShowResult(frame)
        if frame > ACCEPT_AFTER and Utility.IsPressed(GameInput.GAME_INPUT_DECIDE) then
            PlaySound("decide")
            Fade.Out(30)
            for _ = 1, 32 do
                ShowResult(frame)
                coroutine.yield()
            end
            Send("SceneChanger", "MENU", 0)
            Utility.WaitForever()
        end
        coroutine.yield()
    end
end
