// talvira_soak <minutes> [seed]: the real game, run headless from the current
// working folder for that long with random key presses of all twelve actions,
// held and released at random. Prints the frames run, the scenes visited, the
// peak and final resident memory and every error line; exits non-zero when the
// game wrote an error line, its memory kept growing, or the run was too short
// to tell.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "GameRunner.h"
#include "SoakRandom.h"
#include "platform/window/WindowTesting.h"

namespace {

// The default keys of the twelve actions (the menu pair shares two of them).
const int kKeys[] = {38, 40, 37, 39, 90, 86, 65, 88, 67, 27};
constexpr int kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);
// A run whose top scene has not changed for this long is begun again (the
// random keys may have given every menu action to a key never pressed).
constexpr int kStuckFrames = 20000;
// Resident memory is sampled by the clock, so a slow or loaded machine takes as
// many samples as a fast one; the growth verdict needs at least kSamplesNeeded.
constexpr int kSamplesWanted = 16;
constexpr std::size_t kSamplesNeeded = 8;
// The seed when none is given (tools/soak.sh gives its own default).
constexpr std::uint32_t kDefaultSeed = 2463534242u;

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

using Clock = std::chrono::steady_clock;

struct S_Soak {
    Clock::time_point m_end;
    Clock::time_point m_next_sample;
    Clock::duration m_sample_interval{};
    Soak::C_Random m_random{kDefaultSeed};
    long long m_frames = 0;
    int m_runs = 0;
    std::map<std::string, int> m_scene_visits;
    std::vector<double> m_samples;
    double m_peak = 0.0;
    bool m_over = false;
};

// One run of the game until it ends by itself, gets stuck, or the time is up.
void RunOnce(S_Soak& soak, std::vector<std::string>& errors) {
    bool down[kKeyCount] = {};
    std::string last_scene;
    int unchanged = 0;
    const GameRun::S_RunResult run = GameRun::Run(
        [&](GameRun::C_DrivenWindow& w) {
            ++soak.m_frames;
            const std::string top = GameRun::C_DrivenWindow::TopScene();
            if (top != last_scene) {
                ++soak.m_scene_visits[top];
                last_scene = top;
                unchanged = 0;
            }
            const Clock::time_point now = Clock::now();
            if (now >= soak.m_next_sample) {
                const double resident = ResidentMegabytes();
                soak.m_samples.push_back(resident);
                if (resident > soak.m_peak) soak.m_peak = resident;
                // A frame slower than the interval takes one sample, not several.
                while (soak.m_next_sample <= now) soak.m_next_sample += soak.m_sample_interval;
            }
            if (now >= soak.m_end) soak.m_over = true;
            if (soak.m_over || ++unchanged > kStuckFrames) {
                Platform::Testing::PostCloseRequest(w.GetWindowHandle());
                return;
            }
            const int key = Soak::KeyToToggle(soak.m_random, kKeyCount);
            if (key < 0) return;
            down[key] = !down[key];
            if (down[key]) {
                w.Press(kKeys[key]);
            } else {
                w.Release(kKeys[key]);
            }
        },
        1 << 30);
    ++soak.m_runs;
    for (const std::string& line : run.m_debug_lines) errors.push_back(line);
    if (run.m_exit_status != 0) errors.push_back("exit status " + std::to_string(run.m_exit_status));
}

}  // namespace

int main(int argc, char** argv) {
    const double minutes = argc > 1 ? std::atof(argv[1]) : 1.0;
    S_Soak soak;
    if (argc > 2) soak.m_random = Soak::C_Random(static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)));
    const auto length = std::chrono::milliseconds(static_cast<long long>(std::max(minutes, 0.0) * 60000.0));
    soak.m_sample_interval = std::max<Clock::duration>(length / kSamplesWanted, std::chrono::milliseconds(1));
    const Clock::time_point start = Clock::now();
    soak.m_end = start + length;
    soak.m_next_sample = start + soak.m_sample_interval;
    std::vector<std::string> errors;
    while (!soak.m_over) RunOnce(soak, errors);

    const double final_resident = ResidentMegabytes();
    std::printf("frames run: %lld in %d runs of the game\n", soak.m_frames, soak.m_runs);
    std::printf("scenes visited:");
    for (const auto& visit : soak.m_scene_visits) std::printf(" %s %d", visit.first.c_str(), visit.second);
    std::printf("\nresident memory: peak %.1f MB, final %.1f MB\n", soak.m_peak, final_resident);
    std::printf("error lines: %zu\n", errors.size());
    for (const std::string& line : errors) std::printf("  %s", line.c_str());

    // Growth: the later half of the samples against the earlier half's highest.
    // Without enough samples there is no verdict, and no verdict is a failure.
    const std::size_t count = soak.m_samples.size();
    if (count < kSamplesNeeded) {
        std::printf("memory: %zu samples in %.2f minutes, too few to tell whether it grows (%zu needed)\n", count,
                    minutes, kSamplesNeeded);
        return 1;
    }
    const std::size_t half = count / 2;
    double early = 0.0, late = 1e30;
    for (std::size_t i = 1; i < half; ++i) early = std::max(early, soak.m_samples[i]);
    for (std::size_t i = count - half / 2; i < count; ++i) late = std::min(late, soak.m_samples[i]);
    const bool growing = late > early + 16.0;
    std::printf("memory: earlier highest %.1f MB, latest lowest %.1f MB, of %zu samples%s\n", early, late, count,
                growing ? " (keeps growing)" : "");
    return errors.empty() && !growing ? 0 : 1;
}
