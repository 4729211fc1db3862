/*
 * Keeps the counters of the current play and a short table of best results in one shared instance.
 * Counters change through small methods that wrap or clamp, and resetting them leaves the table
 * alone. A finished result enters the table through InsertRanking, which only changes memory;
 * SaveRecord has to follow for it to reach the file. Loading and saving pass through a flat array
 * of words, five per entry.
 */
#include "game/data/GameData.h"

namespace Game::Data {

namespace {

std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
    // Signed overflow is undefined in C++, so the sum is made unsigned: 2147483647 + 1 becomes
    // -2147483648. Negative amounts subtract as usual.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

constexpr int kRecordWords = C_GameData::kRankingSize * C_GameData::kRankingFields;

void ToWords(const C_GameData::S_RankingData& entry, std::uint32_t* words) {
    // This order is the file's layout; FromWords has to read the fields back in the same order, or
    // existing records change meaning.
    const std::int32_t fields[] = {entry.m_score, entry.m_max_combo, entry.m_max_combo_damge, entry.m_remaing_time,
                                   entry.m_player_life};
    for (int i = 0; i < C_GameData::kRankingFields; ++i) words[i] = static_cast<std::uint32_t>(fields[i]);
}

C_GameData::S_RankingData FromWords(const std::uint32_t* words) {
    C_GameData::S_RankingData entry;
    entry.m_score = static_cast<std::int32_t>(words[0]);
    entry.m_max_combo = static_cast<std::int32_t>(words[1]);
    entry.m_max_combo_damge = static_cast<std::int32_t>(words[2]);
    entry.m_remaing_time = static_cast<std::int32_t>(words[3]);
    entry.m_player_life = static_cast<std::int32_t>(words[4]);
    return entry;
}

}  // namespace

C_GameData& C_GameData::GetInstance() {
    static C_GameData instance;
    return instance;
}

void C_GameData::ResetPlayData() {
    m_score = 0;
    m_max_combo = 0;
    m_play_frame = 0;
    m_cover_damage = 0;
    m_combo_damage = 0;
    m_max_combo_damage = 0;
}

void C_GameData::AddScore(std::int32_t n) { m_score = WrappingAdd(m_score, n); }

void C_GameData::SetMaxCombo(std::int32_t n) {
    if (n > m_max_combo) m_max_combo = n;
}

void C_GameData::AddPlayFrame() { m_play_frame = WrappingAdd(m_play_frame, 1); }

void C_GameData::SubPlayFrame() { m_play_frame = m_play_frame > 0 ? m_play_frame - 1 : 0; }

void C_GameData::AddCoverDamage(std::int32_t n) { m_cover_damage = WrappingAdd(m_cover_damage, n); }

void C_GameData::AddComboDamage(std::int32_t n) {
    m_combo_damage = WrappingAdd(m_combo_damage, n);
    // The highest value is kept apart, so it survives ResetComboDamage when the next combo starts
    // from 0.
    if (m_combo_damage > m_max_combo_damage) m_max_combo_damage = m_combo_damage;
}

C_GameData::S_RankingData C_GameData::GetRankingData(int index) const {
    if (index < 0 || index >= kRankingSize) return S_RankingData{};
    return m_ranking[index];
}

void C_GameData::InsertRanking(const S_RankingData& result) {
    for (int i = 0; i < kRankingSize; ++i) {
        // With scores 900, 500, 100, a new 500 passes the equal one and takes the third place, and
        // 100 drops out. A score of 0 never enters an all-zero table.
        if (m_ranking[i].m_score < result.m_score) {
            // Runs from the end upwards, so each entry is copied before it is overwritten.
            for (int j = kRankingSize - 1; j > i; --j) m_ranking[j] = m_ranking[j - 1];
            m_ranking[i] = result;
            return;
        }
    }
}

void C_GameData::LoadRecord() {
    std::uint32_t words[kRecordWords];
    // The array starts out with the current ranking, so words a load does not fill keep their
    // present values instead of being uninitialized.
    for (int i = 0; i < kRankingSize; ++i) ToWords(m_ranking[i], words + i * kRankingFields);
    if (m_record_file.Load(words, kRecordWords) != Orvin::File::C_SavedWordsFile::eLoadResult::LOADED) {
        for (S_RankingData& entry : m_ranking) entry = S_RankingData{};
        return;
    }
    for (int i = 0; i < kRankingSize; ++i) m_ranking[i] = FromWords(words + i * kRankingFields);
}

bool C_GameData::SaveRecord() const {
    std::uint32_t words[kRecordWords];
    for (int i = 0; i < kRankingSize; ++i) ToWords(m_ranking[i], words + i * kRankingFields);
    return m_record_file.Save(words, kRecordWords);
}

}  // namespace Game::Data
