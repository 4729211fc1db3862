#pragma once

#include <optional>

#include "support/PoolFixture.h"
#include "support/TempFolder.h"

// A live general pool and a fresh working folder for one test; the folder is
// made after the pool and removed before the pool is released.
class PoolTempFolderFixture : public PoolFixture {
protected:
    void SetUp() override {
        PoolFixture::SetUp();
        m_temp.emplace();
    }
    void TearDown() override {
        m_temp.reset();
        PoolFixture::TearDown();
    }
    std::optional<C_TempWorkingFolder> m_temp;
};
