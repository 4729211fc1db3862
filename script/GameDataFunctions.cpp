/*
 * Gives scripts access to the play statistics and the ranking, all kept in the single C_GameData
 * instance. The functions are thin forwards: they hold no state and check no arguments, so any
 * limit on a value has to come from C_GameData itself. Scores, combos, frames and damage therefore
 * carry over between scripts that run in the same program.
 */
#include "game/data/GameData.h"
#include "script/Binding.h"
#include "script/RegistrationGroups.h"

namespace Game::Script {

namespace {

using Data::C_GameData;

// Fetched anew on each call, so no reference to the instance is stored here.
C_GameData& Stats() { return C_GameData::GetInstance(); }

void GameDataAddScore(int n) { Stats().AddScore(n); }
int GameDataGetScore() { return Stats().GetScore(); }
void GameDataSetMaxCombo(int n) { Stats().SetMaxCombo(n); }
int GameDataGetMaxCombo() { return Stats().GetMaxCombo(); }
void GameDataAddPlayFrame() { Stats().AddPlayFrame(); }
void GameDataSetPlayFrame(int n) { Stats().SetPlayFrame(n); }
void GameDataSubPlayFrame() { Stats().SubPlayFrame(); }
int GameDataGetPlayFrame() { return Stats().GetPlayFrame(); }
void GameDataAddCoverDamage(int n) { Stats().AddCoverDamage(n); }
int GameDataGetCoverDamage() { return Stats().GetCoverDamage(); }
void GameDataAddComboDamage(int n) { Stats().AddComboDamage(n); }
void GameDataResetComboDamage() { Stats().ResetComboDamage(); }
int GameDataGetComboDamage() { return Stats().GetComboDamage(); }
int GameDataGetMaxComboDamage() { return Stats().GetMaxComboDamage(); }
// The entry is returned by value, so a script that changes it does not change the ranking. Its
// class must be registered with luabind before a script calls this.
C_GameData::S_RankingData GameDataGetRankingData(int index) { return Stats().GetRankingData(index); }
void GameDataInsertRanking(int score, int max_combo, int max_combo_damage, int remaining_time, int player_life) {
    // The braces fill the entry by position. All five values are int, so swapping two of them
    // would still compile and store them under the wrong fields.
    Stats().InsertRanking(C_GameData::S_RankingData{score, max_combo, max_combo_damage, remaining_time, player_life});
}

}  // namespace

luabind::scope BindGameDataFunctions() {
    return Def<&GameDataAddScore>("GameDataAddScore"), Def<&GameDataGetScore>("GameDataGetScore"),
           Def<&GameDataSetMaxCombo>("GameDataSetMaxCombo"), Def<&GameDataGetMaxCombo>("GameDataGetMaxCombo"),
           Def<&GameDataAddPlayFrame>("GameDataAddPlayFrame"), Def<&GameDataSetPlayFrame>("GameDataSetPlayFrame"),
           Def<&GameDataSubPlayFrame>("GameDataSubPlayFrame"), Def<&GameDataGetPlayFrame>("GameDataGetPlayFrame"),
           Def<&GameDataAddCoverDamage>("GameDataAddCoverDamage"),
           Def<&GameDataGetCoverDamage>("GameDataGetCoverDamage"),
           Def<&GameDataAddComboDamage>("GameDataAddComboDamage"),
           Def<&GameDataResetComboDamage>("GameDataResetComboDamage"),
           Def<&GameDataGetComboDamage>("GameDataGetComboDamage"),
           Def<&GameDataGetMaxComboDamage>("GameDataGetMaxComboDamage"),
           Def<&GameDataGetRankingData>("GameDataGetRankingData"),
           Def<&GameDataInsertRanking>("GameDataInsertRanking");
}

}  // namespace Game::Script
