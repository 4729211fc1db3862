#pragma once

#include <vector>

#include "GameRunner.h"

// What the play tests share: the keys they press, the steps they all take and
// a play to a clean end.

namespace GameRun {

namespace Keys {
constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kDown = 40;
constexpr int kDecide = 90;  // Z: decide and attack
constexpr int kCancel = 88;  // X: cancel and jump
constexpr int kPause = 27;   // Escape
}  // namespace Keys

// The steps played in a fresh working folder with the built game's data, to a
// clean end: no step ran over its time, the game left by itself and nothing
// was reported.
void PlayToACleanEnd(std::vector<S_PlayStep> steps, int frame_limit);

// Decide pressed once, at the given frame of the step, and the step done once
// the scene named is on top.
S_PlayStep DecideInto(const char* name, int frame_of_press, const char* scene);

enum class eEnding { TIME_UP, GAME_OVER, STAGE_CLEAR };

// What brings each ending about at once through the scripts' own paths: the
// clock's last frame, the player's fall, the last wave gone.
const char* EndingCause(eEnding ending);

}  // namespace GameRun
