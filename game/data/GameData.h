#pragma once

#include <cstdint>

#include "engine/file/SavedWords.h"

namespace Game::Data {

// The running stage's play statistics, set by the scripts, and the three best
// results, kept across runs in the file "record": three entries of five 32-bit
// signed little-endian integers, best first. Counters wrap rather than overflow.
class C_GameData {
public:
    // One result of the ranking (the member names are the scripts' own).
    struct S_RankingData {
        std::int32_t m_score = 0;
        std::int32_t m_max_combo = 0;
        std::int32_t m_max_combo_damge = 0;
        std::int32_t m_remaing_time = 0;
        std::int32_t m_player_life = 0;
    };

    static constexpr int kRankingSize = 3;
    static constexpr int kRankingFields = 5;
    static constexpr std::uint32_t kRecordFileSize = kRankingSize * kRankingFields * 4;
    static constexpr const char* kRecordFileName = "record";

    // The game's one instance, all zero on first use.
    static C_GameData& GetInstance();

    // The six play counters become 0; the ranking stays.
    void ResetPlayData();

    void AddScore(std::int32_t n);
    std::int32_t GetScore() const { return m_score; }
    // Keeps the larger of the highest combo and n.
    void SetMaxCombo(std::int32_t n);
    std::int32_t GetMaxCombo() const { return m_max_combo; }
    void AddPlayFrame();
    // One frame less, never below 0.
    void SubPlayFrame();
    void SetPlayFrame(std::int32_t n) { m_play_frame = n; }
    std::int32_t GetPlayFrame() const { return m_play_frame; }
    void AddCoverDamage(std::int32_t n);
    std::int32_t GetCoverDamage() const { return m_cover_damage; }
    // Adds to the running combo's damage and raises the highest reached with it.
    void AddComboDamage(std::int32_t n);
    void ResetComboDamage() { m_combo_damage = 0; }
    std::int32_t GetComboDamage() const { return m_combo_damage; }
    std::int32_t GetMaxComboDamage() const { return m_max_combo_damage; }

    // A copy of entry index, best first; zeros for an index outside 0-2.
    S_RankingData GetRankingData(int index) const;
    // Enters a result above the first entry with a lower score, moving that
    // entry and the ones below it down and dropping the last; a result no
    // higher than every entry changes nothing (equal scores keep their places).
    void InsertRanking(const S_RankingData& result);

    // Reads the ranking from "record": all zero when there is none or it
    // could not be read; a short file fills only the bytes it holds.
    void LoadRecord();
    // Replaces "record" whole through a temporary file (or in place where none
    // can be made); false, and the file is left as it is, when it could not be
    // read at load, is read-only or could not be written. Safe to call at any
    // moment and any number of times.
    bool SaveRecord() const;

private:
    std::int32_t m_score = 0;
    std::int32_t m_max_combo = 0;
    std::int32_t m_play_frame = 0;
    std::int32_t m_cover_damage = 0;
    std::int32_t m_combo_damage = 0;
    std::int32_t m_max_combo_damage = 0;
    S_RankingData m_ranking[kRankingSize];
    Orvin::File::C_SavedWordsFile m_record_file{kRecordFileName};
};

}  // namespace Game::Data
