#include "fuzz/FuzzTargets.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/memory/GeneralMemoryPool.h"

namespace Fuzz {

Entry FindTarget(const char* name) {
    for (const S_Target& target : kTargets) {
        if (std::strcmp(target.m_name, name) == 0) return target.m_entry;
    }
    return nullptr;
}

void PrepareProcess() {
    static const bool prepared = [] {
        // Memory-backed where the system has it: every input is written once.
        // A run that stops on a failure never gets to remove its folder, so
        // tools/fuzz.sh names a folder of its own to make it in, and removes that.
        const char* const parent = std::getenv("TALVIRA_FUZZ_SCRATCH");
        std::string pattern = std::string(parent != nullptr ? parent : "/dev/shm") + "/talvira_fuzz_XXXXXX";
        std::string fallback = "/tmp/talvira_fuzz_XXXXXX";
        const char* folder = mkdtemp(pattern.data());
        if (folder == nullptr) folder = mkdtemp(fallback.data());
        if (folder == nullptr || chdir(folder) != 0) std::abort();
        static std::string made;
        made = folder;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        if (Orvin::Memory::g_general_memory_pool == nullptr)
            Orvin::Memory::g_general_memory_pool = new Orvin::Memory::C_GeneralMemoryPool();
        return true;
    }();
    (void)prepared;
}

void WriteInput(const char* file_name, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(file_name, "wb");
    if (file == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
}

}  // namespace Fuzz
