// The modder-allocated filter: its three ranges, their bounds, and what passes.
#include "src/bin/scenery-bake/modder_filter.hpp"

#include <gtest/gtest.h>

namespace scenery {
namespace {

struct FilterCase {
  std::uint32_t id;
  IdOrigin want;
};

const FilterCase FILTER_CASES[] = {
    {0x01000001, IdOrigin::RetailContent},  // a graphics object
    {0x02000123, IdOrigin::RetailContent},  // a setup
    {0x0600127D, IdOrigin::RetailContent},  // a texture
    {0x13000000, IdOrigin::RetailContent},  // the region
    {0x0100FFFF, IdOrigin::RetailContent},
    {0x01EFFFFF, IdOrigin::RetailContent},  // the last retail index
    {0x00000000, IdOrigin::RetailContent},
    {0xFE000000, IdOrigin::RetailContent},
    {0x0E000002, IdOrigin::RetailSystem},  // a one-of-a-kind table
    {0x0E000000, IdOrigin::RetailSystem},
    {0x0EF00000, IdOrigin::RetailSystem},  // system types have no modder range
    {0x0EFFFFFF, IdOrigin::RetailSystem},
    {0xFFFF0001, IdOrigin::RetailSystem},  // the data file's iteration record
    {0xFF000000, IdOrigin::RetailSystem},
    {0x01F00000, IdOrigin::ModderAllocated},  // the first modder index
    {0x01FFFFFF, IdOrigin::ModderAllocated},  // the last
    {0x02F00123, IdOrigin::ModderAllocated},
    {0x13F00000, IdOrigin::ModderAllocated},
    {0x0DF12345, IdOrigin::ModderAllocated},
    {0x0FF00000, IdOrigin::ModderAllocated},
    {0x00F00000, IdOrigin::ModderAllocated},
    {0xFEFFFFFF, IdOrigin::ModderAllocated},
};

// Each id falls in its range, and only the modder range is dropped.
TEST(ModderFilter, MatchesTable) {
  for (const FilterCase& c : FILTER_CASES) {
    SCOPED_TRACE(testing::Message() << std::hex << c.id);
    EXPECT_EQ(classify_data_id(c.id), c.want);
    EXPECT_EQ(passes_modder_filter(c.id), c.want != IdOrigin::ModderAllocated);
  }
}

// The named bounds split every content type exactly; system types are whole.
TEST(ModderFilter, BoundsSplitEveryType) {
  EXPECT_EQ(RETAIL_INDEX_LAST + 1, MODDER_INDEX_FIRST);
  EXPECT_EQ(MODDER_INDEX_LAST, 0x00FFFFFFu);
  for (std::uint32_t type = 0; type <= 0xFF; ++type) {
    SCOPED_TRACE(type);
    const std::uint32_t base = type << 24;
    const bool system = type == SYSTEM_TABLE_TYPE || type == DATA_FILE_RECORD_TYPE;
    EXPECT_EQ(record_type(base | MODDER_INDEX_FIRST), type);
    EXPECT_EQ(record_index(base | MODDER_INDEX_FIRST), MODDER_INDEX_FIRST);
    for (std::uint32_t index : {0u, RETAIL_INDEX_LAST}) {
      EXPECT_EQ(classify_data_id(base | index),
                system ? IdOrigin::RetailSystem : IdOrigin::RetailContent);
      EXPECT_TRUE(passes_modder_filter(base | index));
    }
    for (std::uint32_t index : {MODDER_INDEX_FIRST, MODDER_INDEX_LAST}) {
      EXPECT_EQ(classify_data_id(base | index),
                system ? IdOrigin::RetailSystem : IdOrigin::ModderAllocated);
      EXPECT_EQ(passes_modder_filter(base | index), system);
    }
  }
}

}  // namespace
}  // namespace scenery
