#pragma once

#include <gtest/gtest.h>

#include "engine/memory/GeneralMemoryPool.h"

// A live general pool for the duration of one test, released after it.
class PoolFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_pool = new Orvin::Memory::C_GeneralMemoryPool();
        Orvin::Memory::g_general_memory_pool = m_pool;
    }
    void TearDown() override {
        if (Orvin::Memory::g_general_memory_pool != nullptr) Orvin::Memory::g_general_memory_pool->Release();
        Orvin::Memory::g_general_memory_pool = nullptr;
    }
    Orvin::Memory::C_GeneralMemoryPool* m_pool = nullptr;
};
