// The modder-allocated identifier filter: tells data ids that modders allocated from retail ones.
//
// A data id of the game's data files is 32 bits: the high byte is the record type (0x01 a
// graphics object, 0x02 a setup, 0x06 a texture, 0x13 a region, ...), the low 24 bits are the
// record's index within its type. Readers dispatch on the type byte, so a record a modder adds
// must keep the type byte of what it is; only the index is free. That fixes the shape of the
// three ranges:
//
//  - Retail system records: the whole of type 0x0E, the game's one-of-a-kind tables (character
//    generation, skill, vital, spell and experience tables, ...), and the whole of type 0xFF,
//    the data file's own bookkeeping (the iteration record 0xFFFF0001). These ids are fixed by
//    the client; a mod replaces such a record in place and never allocates new ones, so no part
//    of these two types is given to modders, and every id in them is retail.
//  - The modder-allocated range: in every other type, indices 0xF00000..0xFFFFFF, the top
//    sixteenth of the 24-bit index space (0x01F00000..0x01FFFFFF for graphics objects). Retail
//    indices stay far below it: even the largest retail tables (textures, graphics objects)
//    hold tens of thousands of records, under index 0x10000, so the range is some 240 times
//    higher than retail reaches and leaves retail growth untouched, while still giving each type
//    over a million ids. A range that starts at a round hex digit is also easy to spot by eye:
//    the third hex digit of the id is F.
//  - Retail content: every other id, that is, indices 0x000000..0xEFFFFF of the content types.
//
// The filter keeps retail records (content and system) and drops modder-allocated ones.
#ifndef SRC_BIN_SCENERY_BAKE_MODDER_FILTER_HPP
#define SRC_BIN_SCENERY_BAKE_MODDER_FILTER_HPP

#include <cstdint>

namespace scenery {

enum class IdOrigin : std::uint8_t { RetailContent, RetailSystem, ModderAllocated };

/// The type byte of the game's one-of-a-kind tables; every id of this type is retail system.
inline constexpr std::uint32_t SYSTEM_TABLE_TYPE = 0x0E;
/// The type byte of the data file's own bookkeeping records; every id of it is retail system.
inline constexpr std::uint32_t DATA_FILE_RECORD_TYPE = 0xFF;
/// The index (low 24 bits) range given to modders in every content type, bounds included.
inline constexpr std::uint32_t MODDER_INDEX_FIRST = 0x00F00000;
inline constexpr std::uint32_t MODDER_INDEX_LAST = 0x00FFFFFF;
/// The highest index of a content type that is still retail.
inline constexpr std::uint32_t RETAIL_INDEX_LAST = MODDER_INDEX_FIRST - 1;

/// The record type of a data id: its high byte.
constexpr std::uint32_t record_type(std::uint32_t id) { return id >> 24; }
/// The index of a data id within its type: its low 24 bits.
constexpr std::uint32_t record_index(std::uint32_t id) { return id & 0x00FFFFFFu; }

/// Which of the three ranges `id` falls in. Total: every id is in exactly one. Pure.
[[nodiscard]] IdOrigin classify_data_id(std::uint32_t id);

/// True for retail ids (content and system records), false for modder-allocated ones. Pure.
[[nodiscard]] bool passes_modder_filter(std::uint32_t id);

}  // namespace scenery

#endif
