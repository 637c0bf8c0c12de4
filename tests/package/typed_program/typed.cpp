// A ring buffer's checks for several element types: one check per type, each named by the type
// as the list spells it; a type with a comma of its own goes through an alias.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#define CHECKRUN_MODULE "ring"
#include <checkrun/checkrun.hpp>

namespace {

template <class T>
class Ring {
 public:
  void push(const T& value) { values_.push_back(value); }
  std::size_t size() const { return values_.size(); }

 private:
  std::vector<T> values_;
};

using Counts = std::map<std::string, int>;

struct Wide {
  char bytes[16];
};

}  // namespace

CHECKRUN_TYPED(holds, (int, std::string, Counts)) {
  Ring<CheckType> ring;
  ring.push(CheckType{});
  CHECKRUN_EQ(ring.size(), std::size_t{1});
}

// Fails for one type only: the others pass.
CHECKRUN_TYPED(is_small, (char, unsigned long long, Wide), checkrun::integration) {
  CHECKRUN_LE(sizeof(CheckType), std::size_t{8});
}

CHECKRUN_TYPED(later, (unsigned), checkrun::ignored("not yet")) {}
