// Tests of typed checks: how the text of a list of types is cut into the types' spellings, and
// the checks a typed check registers.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include <checkrun/checkrun.hpp>

namespace checkrun::detail {
namespace {

// One bracketed list as a typed check would pass it on, and the spellings expected from it,
// without the space that follows a comma.
struct SpellingCase {
  const char* list;
  std::vector<std::string> types;
};

const SpellingCase SPELLING_CASES[] = {
    {"(int)", {"int"}},
    {"(int, std::string)", {"int", "std::string"}},
    {"(unsigned long long, ring::Wide)", {"unsigned long long", "ring::Wide"}},
    // Commas inside brackets of any kind belong to their type.
    {"(std::map<int, std::pair<a, b>>, char)", {"std::map<int, std::pair<a, b>>", "char"}},
    {"(std::function<void(int, int)>, std::array<int, 3>)",
     {"std::function<void(int, int)>", "std::array<int, 3>"}},
    {"(Grid<Cell{1, 2}>, x)", {"Grid<Cell{1, 2}>", "x"}},
};

TEST(TypedChecks, ListsAreCutAtTheirOutermostCommas) {
  for (const SpellingCase& c : SPELLING_CASES) {
    SCOPED_TRACE(c.list);
    const TypeSpellings spellings(c.list);
    // The counts must agree before the loop, which reads both lists by the same index.
    ASSERT_EQ(spellings.count(), c.types.size());
    for (std::size_t i = 0; i < c.types.size(); ++i) EXPECT_EQ(spellings.at(i), c.types[i]);
  }
  // Cutting also works at compile time. The comma inside `b<c, d>` does not separate, so the count
  // is 3 and not 4.
  static_assert(TypeSpellings("(a, b<c, d>, e)").count() == 3);
  // The index counts from zero, so 1 picks the second type.
  EXPECT_EQ(typed_label("(int, std::string)", 1), "<std::string>");
}

// Filled by the typed check's body and read by the test that runs it.
std::vector<std::string> bodies;

// Declared without a general definition: a type that has no specialisation below fails to link.
template <class T>
std::string type_name();
template <>
std::string type_name<int>() {
  return "int";
}
template <>
std::string type_name<double>() {
  return "double";
}

CHECKRUN_TYPED(each_type, (int, double), checkrun::integration) {
  bodies.push_back(type_name<CheckType>());
}

TEST(TypedChecks, OneCheckPerTypeInTheListsOrder) {
  std::vector<CheckDescriptor> checks;
  // Asks this one registration for its descriptors, so no other check of the program gets into the
  // list.
  checkrun_registration_each_type.append_descriptors(checks);
  ASSERT_EQ(checks.size(), 2u);
  EXPECT_EQ(checks[0].name, "typed_test::each_type::<int>");
  EXPECT_EQ(checks[1].name, "typed_test::each_type::<double>");
  bodies.clear();
  for (const CheckDescriptor& check : checks) {
    EXPECT_EQ(check.kind, CheckKind::Integration);
    // The case index selects the type for which the body runs.
    check.case_entry(check.case_index);
  }
  EXPECT_EQ(bodies, (std::vector<std::string>{"int", "double"}));
}

}  // namespace
}  // namespace checkrun::detail
