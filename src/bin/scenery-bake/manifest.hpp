// The bake manifest: seven tab-separated key/value lines recording what a bake used and did.
#ifndef SRC_BIN_SCENERY_BAKE_MANIFEST_HPP
#define SRC_BIN_SCENERY_BAKE_MANIFEST_HPP

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/bake_mode.hpp"

namespace scenery {

inline constexpr std::string_view SCENERY_BAKE_LIB_VERSION = "dorvane-scenery-bake/0.1.0";
inline constexpr std::string_view SCENERY_BAKE_CLI_VERSION = "scenery-bake-cli/0.1.0";

/// The manifest text, exactly seven lines each ending in "\n":
///   client_portal.dat\t{portal}            client_cell_1.dat\t{cell}
///   client_local_English.dat\t{local}      bake-tool-version\t{LIB} + {CLI}
///   region-did\t0x{8 upper-case hex}       bake-mode\t{bake_mode_label(mode)}
///   landblocks\t{baked} baked, {skipped} skipped
/// Values are written as given, never quoted or escaped. Pure; cannot fail; holds no state.
[[nodiscard]] std::string format_manifest(std::string_view portal, std::string_view cell,
                                          std::string_view local, std::uint32_t region_did,
                                          BakeMode mode, std::uint64_t landblocks_baked,
                                          std::uint64_t landblocks_skipped);

}  // namespace scenery

#endif
