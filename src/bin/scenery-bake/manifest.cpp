// Forming the bake manifest text.
#include "src/bin/scenery-bake/manifest.hpp"

#include <string>

#include "lib/text.hpp"

namespace scenery {

// Builds the whole manifest in one string by appending keys, tabs and values in a fixed line
// order, with the numbers and mode label turned to text beforehand.
std::string format_manifest(std::string_view portal, std::string_view cell, std::string_view local,
                            std::uint32_t region_did, BakeMode mode, std::uint64_t landblocks_baked,
                            std::uint64_t landblocks_skipped) {
  const std::string did = checkrun::hex_text(region_did, checkrun::HexCase::Upper, 8);
  const std::string baked = std::to_string(landblocks_baked);
  const std::string skipped = std::to_string(landblocks_skipped);
  const std::string_view label = bake_mode_label(mode);

  std::string out;
  // The 200 is only an estimate for everything but the three paths; a longer text makes the string
  // grow, with the same result.
  out.reserve(200 + portal.size() + cell.size() + local.size());
  out.append("client_portal.dat\t").append(portal);
  // From here each append opens with the newline that ends the previous line, so a new line added
  // in between must do likewise.
  out.append("\nclient_cell_1.dat\t").append(cell);
  out.append("\nclient_local_English.dat\t").append(local);
  out.append("\nbake-tool-version\t").append(SCENERY_BAKE_LIB_VERSION);
  out.append(" + ").append(SCENERY_BAKE_CLI_VERSION);
  out.append("\nregion-did\t0x").append(did);
  out.append("\nbake-mode\t").append(label);
  out.append("\nlandblocks\t").append(baked).append(" baked, ").append(skipped);
  out.append(" skipped\n");
  return out;
}

}  // namespace scenery
