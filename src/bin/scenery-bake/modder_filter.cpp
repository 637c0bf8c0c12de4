// Classifying data ids as retail content, retail system records or modder-allocated.
#include "src/bin/scenery-bake/modder_filter.hpp"

namespace scenery {

IdOrigin classify_data_id(std::uint32_t id) {
  const std::uint32_t type = record_type(id);
  if (type == SYSTEM_TABLE_TYPE || type == DATA_FILE_RECORD_TYPE) return IdOrigin::RetailSystem;
  if (record_index(id) >= MODDER_INDEX_FIRST) return IdOrigin::ModderAllocated;
  return IdOrigin::RetailContent;
}

bool passes_modder_filter(std::uint32_t id) {
  return classify_data_id(id) != IdOrigin::ModderAllocated;
}

}  // namespace scenery
