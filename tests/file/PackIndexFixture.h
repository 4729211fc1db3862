#pragma once

#include "engine/file/ResourcePack.h"
#include "support/TempFolder.h"

// A fresh working folder and an empty pack index for one test; the index is
// emptied again after it so no pack outlives the test that opened it.
class PackIndexFixture : public TempFolderFixture {
protected:
    void SetUp() override {
        TempFolderFixture::SetUp();
        Orvin::File::g_pack_index.clear();
    }
    void TearDown() override {
        Orvin::File::g_pack_index.clear();
        TempFolderFixture::TearDown();
    }
};
