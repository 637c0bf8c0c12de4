// A small ring buffer's checks in sections: each run of a body prints the sections it enters,
// one section fails, and a table check runs its sections for each row.
#include <cstddef>
#include <string>
#include <vector>

#define CHECKRUN_MODULE "ring"
#include <checkrun/checkrun.hpp>

namespace {

class Ring {
 public:
  explicit Ring(std::size_t capacity) : capacity_(capacity) {}
  void push(int value) {
    if (values_.size() == capacity_) values_.erase(values_.begin());
    values_.push_back(value);
  }
  void clear() { values_.clear(); }
  std::size_t size() const { return values_.size(); }
  int front() const { return values_.front(); }

 private:
  std::size_t capacity_;
  std::vector<int> values_;
};

struct Capacity {
  const char* label;
  std::size_t capacity;
};
const Capacity capacities[] = {{"one", 1}, {"three", 3}};

}  // namespace

CHECKRUN_CHECK(sections) {
  Ring ring(2);
  ring.push(1);
  ring.push(2);
  checkrun::print("set up\n");
  CHECKRUN_SECTION(push) {
    ring.push(3);
    checkrun::print("push\n");
    CHECKRUN_SECTION(drops_oldest) {
      checkrun::print("drops_oldest\n");
      CHECKRUN_EQ(ring.front(), 2);
    }
    CHECKRUN_SECTION(keeps_size) {
      checkrun::print("keeps_size\n");
      CHECKRUN_EQ(ring.size(), 3u, "a full ring keeps its size");
    }
  }
  CHECKRUN_SECTION(clear) {
    ring.clear();
    checkrun::print("clear\n");
    CHECKRUN_EQ(ring.size(), 0u);
  }
}

CHECKRUN_CASES(fills, capacities, row) {
  Ring ring(row.capacity);
  CHECKRUN_SECTION(one_push) {
    ring.push(7);
    CHECKRUN_EQ(ring.size(), 1u);
  }
  CHECKRUN_SECTION(many_pushes) {
    for (int i = 0; i < 5; ++i) ring.push(i);
    CHECKRUN_EQ(ring.size(), row.capacity);
  }
}
