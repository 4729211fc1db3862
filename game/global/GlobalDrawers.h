#pragma once

namespace Game::Global {

// The drawers every scene shares, part of the global data manager. They are
// made by the manager's CreateDrawers and destroyed by DestroyDrawers, which
// the manager calls before it releases the Lua state.
class C_GlobalDrawers {
public:
    void DestroyDrawers() {}

protected:
    C_GlobalDrawers() = default;
    ~C_GlobalDrawers() = default;
};

}  // namespace Game::Global
