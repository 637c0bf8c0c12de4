// The calling thread's check membership.
#include "runner/check/check_thread.hpp"

namespace checkrun::detail {

constinit thread_local CheckMembership current_check{};

}  // namespace checkrun::detail
