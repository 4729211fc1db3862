/*
 * Runs a list of steps in a temporary copy of the game data and turns whatever went wrong into
 * test failures, and supplies a ready-made step and the Lua that ends a stage.
 */
#include "PlaySteps.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/TempFolder.h"

namespace GameRun {

void PlayToACleanEnd(std::vector<S_PlayStep> steps, int frame_limit) {
    // Read before the temporary folder is set up, because CopyGameData needs the directory the
    // test started in.
    const std::filesystem::path built = std::filesystem::current_path();
    const C_TempWorkingFolder folder;
    CopyGameData(built);
    const S_PlaySession session = PlaySteps(std::move(steps), frame_limit);
    EXPECT_EQ(session.m_failed_step, "");
    EXPECT_EQ(session.m_run.m_exit_status, 0);
    for (const std::string& line : session.m_run.m_debug_lines) ADD_FAILURE() << "debug output: " << line;
}

S_PlayStep DecideInto(const char* name, int frame_of_press, const char* scene) {
    // The step runs after this call has returned, so the lambda keeps its own copy of the text,
    // not the caller's pointer.
    const std::string wanted = scene;
    return {name, 200, [frame_of_press, wanted](C_DrivenWindow& w, int frame) {
                if (frame == frame_of_press) w.Tap(Keys::kDecide);
                return w.TopScene() == wanted;
            }};
}

// Each result must stay complete Lua statements, since AddPauseRow puts a GameDataAddScore call in
// front of it in the same chunk.
const char* EndingCause(eEnding ending) {
    switch (ending) {
        case eEnding::TIME_UP: return "GameDataSetPlayFrame(1)";
        case eEnding::GAME_OVER: return "PlayerSetLife(Player.handle, 0) Utility.ChangeState(Player.handle, 'PlayerDown')";
        case eEnding::STAGE_CLEAR: return "Stage.cleared = true";
    }
    return "";
}

}  // namespace GameRun
