#include "engine/app/Application.h"

#include <clocale>
#include <cstdio>
#include <string>

#include "engine/d3d11/Device.h"
#include "engine/d3d11/RenderStates.h"
#include "engine/file/ResourcePack.h"
#include "engine/input/Gamepad.h"
#include "engine/memory/GeneralMemoryPool.h"
#include "engine/resource/sound/SoundManager.h"
#include "game/global/GlobalDataManager.h"
#include "script/LuaInterface.h"

namespace Orvin::Game {

namespace {

constexpr int kStartupFailed = 1;

void ReportStartupFailure(const char* what) { std::fprintf(stderr, "Talvira: %s; the program ends.\n", what); }

void ReleasePool() {
    if (Memory::g_general_memory_pool != nullptr) {
        Memory::g_general_memory_pool->Release();
        Memory::g_general_memory_pool = nullptr;
    }
}

}  // namespace

// Engine start-up, in this order:
//   1. the general memory pool (everything later lives in it);
//   2. InitializeDevice: device, swap chain, depth buffer, viewport;
//   3. InitializeSound: audio engine and mastering voice;
//   4. CreateRenderStates: fixed render states and constant buffers;
//   5. InitializeGamepads;
//   6. ScanResourcePacks: every pack of the working folder indexed.
bool InitializeEngine() {
    Memory::g_general_memory_pool = new Memory::C_GeneralMemoryPool();
    if (!D3D11::InitializeDevice(g_main_window->GetWindowHandle(), g_main_window->GetClientWidth(),
                                 g_main_window->GetClientHeight())) {
        ReportStartupFailure("the graphics device could not be created");
        D3D11::FinalizeDevice();
        ReleasePool();
        return false;
    }
    // Without an audio engine the run goes on silent: every sound load gives an empty handle.
    Resource::SoundManager::InitializeSound();
    D3D11::CreateRenderStates();
    Input::InitializeGamepads(&MainWindowHasInputFocus);
    File::ScanResourcePacks();
    return true;
}

// Reverse of start-up: gamepads, render states, sound, device, general pool.
void ShutdownEngine() {
    Input::ReleaseGamepads();
    D3D11::ReleaseRenderStates();
    Resource::SoundManager::ShutdownSound();
    D3D11::FinalizeDevice();
    ReleasePool();
}

int RunApplication(C_MainWindow* window) {
    // The locale's name may not exist here; nothing depends on the result.
    std::setlocale(LC_ALL, "ja");
    g_main_window = window;

    if (!window->Create()) {
        const std::string fault = Platform::GetWindowSystemFault();
        ReportStartupFailure(("the window could not be created" + (fault.empty() ? fault : ": " + fault)).c_str());
        Platform::ReleaseWindows();
        return kStartupFailed;
    }
    if (!InitializeEngine()) {
        Platform::ReleaseWindows();
        return kStartupFailed;
    }

    // Every Lua state the game makes gets the whole script interface.
    ::Game::Global::SetLuaSetUp(&::Game::Script::SetUpLuaInterface);
    window->Initialize();
    window->Run();
    window->Finalize();

    ShutdownEngine();
    // The window's surface goes last, after the GPU objects made on it.
    Platform::ReleaseWindows();
    return 0;
}

}  // namespace Orvin::Game
