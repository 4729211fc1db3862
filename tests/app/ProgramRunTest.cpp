#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "LooseScripts.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The whole course of a game, driven by the scripts alone: the logo ends on
// its third update, the menu starts the stage, the stage pauses itself, the
// pause resumes and clears the stage, the cut-in leads to the result, which
// enters a ranking and goes back to the menu, whose "IsExit" ends the program.
const char* const kScript = R"lua(
local function note(text)
  local file = io.open("trace.txt", "a")
  file:write(text, "\n")
  file:close()
end
local logo_updates, menu_visits, menu_updates = 0, 0, 0
function ResourceLoad() note("ResourceLoad") end
function CreateLogo() note("CreateLogo") end
function GetLogoSceneEndFlag()
  logo_updates = logo_updates + 1
  return logo_updates == 3
end
function CreateFadeInOut(kind, length) note("CreateFadeInOut " .. kind .. " " .. length) end
function CreateMenu()
  menu_visits, menu_updates = menu_visits + 1, 0
  note("CreateMenu")
end
function CreateMenuBackground() note("CreateMenuBackground") end
function IsExit()
  menu_updates = menu_updates + 1
  if menu_updates ~= 2 then return 0 end
  if menu_visits == 1 then
    SetKeyConfig(GameInput.GAME_INPUT_JUMP, 128)
    Send("SceneChanger", "GAME", 0)
    return 0
  end
  note("IsExit")
  return 1
end
function StageInitialize()
  note("StageInitialize")
  Send("SceneChanger", "PAUSE", 3)
end
function CreatePause()
  note("CreatePause")
  Send("SceneChanger", "POP", 2)
  Send("SceneChanger", "GAME_CLEAR", 4)
end
function CreateEffectCutin(kind)
  note("CreateEffectCutin " .. kind)
  Send("SceneChanger", "RESULT", 100)
end
function CreateResult()
  note("CreateResult")
  GameDataInsertRanking(4321, 12, 345, 600, 2)
  Send("SceneChanger", "MENU", 3)
end
)lua";

std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::uint32_t Word(const std::string& bytes, std::size_t index) {
    std::uint32_t word = 0;
    std::memcpy(&word, bytes.data() + index * 4, sizeof(word));
    return word;
}

TEST(ProgramRunTest, ScriptsLeadFromTheLogoThroughTheStageToTheExit) {
    const fs::path game_folder = fs::current_path();
    const C_TempWorkingFolder folder;
    fs::copy(game_folder / "shader", folder.Path() / "shader", fs::copy_options::recursive);
    LayOutLooseScripts(folder.Path(), kScript);

    // A run that never ends is cut off instead of hanging the suite.
    const std::string command = "timeout 120 '" TALVIRA_PROGRAM "' > output.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadText("output.txt");

    EXPECT_EQ(ReadText("trace.txt"),
              "ResourceLoad\nCreateLogo\n"
              "CreateFadeInOut 1 128\nCreateMenu\nCreateMenuBackground\n"
              "CreateFadeInOut 1 128\nStageInitialize\nCreatePause\nCreateEffectCutin 1\n"
              "CreateFadeInOut 1 128\nCreateResult\n"
              "CreateFadeInOut 1 128\nCreateMenu\nCreateMenuBackground\nIsExit\n");

    const std::string record = ReadText("record");
    ASSERT_EQ(record.size(), 60u);
    const std::uint32_t first_entry[] = {4321, 12, 345, 600, 2};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(Word(record, i), first_entry[i]) << i;
    const std::string config = ReadText("config");
    ASSERT_EQ(config.size(), 48u);
    EXPECT_EQ(Word(config, 7), 128u) << "jump";
    EXPECT_EQ(Word(config, 4), 16u) << "attack took jump's old button";
}

}  // namespace
