// What CHECKRUN_CHECK_WITH is built from: a class derived from the fixture whose member function
// is the check's body, made and destroyed by the check's function.
#ifndef CHECKRUN_DETAIL_FIXTURE_HPP
#define CHECKRUN_DETAIL_FIXTURE_HPP

#include "checkrun/check_option.hpp"
#include "checkrun/detail/macros.hpp"
#include "checkrun/detail/registration.hpp"

namespace checkrun::detail {

/// The first base of a fixture check's class, before the fixture: its destructor runs after the
/// fixture's, so from the check class's destructor to its own the fixture is being torn down.
/// While it is, a failing step that would stop the check notes its failure and goes on, since a
/// destructor must not throw.
class TearDownMark {
 public:
  TearDownMark() = default;
  TearDownMark(const TearDownMark&) = delete;
  TearDownMark& operator=(const TearDownMark&) = delete;
  ~TearDownMark() {
    if (tearing_down_) leave_tear_down();
  }

 protected:
  /// Called first in the check class's destructor.
  void begin_tear_down() noexcept {
    tearing_down_ = true;
    enter_tear_down();
  }

 private:
  bool tearing_down_ = false;
};

/// A fixture check's function: a fixture of its own (set up by its constructor), the body, and
/// the tear-down (its destructor) whether the body returned or a failure leaves it.
template <class Check>
void run_with_fixture() {
  Check check;
  check.checkrun_body_();
}

}  // namespace checkrun::detail

// CHECKRUN_CHECK_WITH(fixture, identifier[, options...]): the check's class, derived from the
// fixture; the check's function, which makes one and runs its body; the registration; the body's
// definition, whose block follows the macro.
#define CHECKRUN_DETAIL_CHECK_WITH(...) CHECKRUN_DETAIL_CHECK_WITH2(__VA_ARGS__, )
#define CHECKRUN_DETAIL_CHECK_WITH2(fixture, identifier, ...)                                      \
  namespace {                                                                                      \
  struct CHECKRUN_DETAIL_CONCAT(checkrun_fixture_, identifier) final                               \
      : ::checkrun::detail::TearDownMark,                                                          \
        fixture {                                                                                  \
    CHECKRUN_DETAIL_CONCAT(checkrun_fixture_, identifier)() = default;                             \
    ~CHECKRUN_DETAIL_CONCAT(checkrun_fixture_, identifier)() { TearDownMark::begin_tear_down(); }  \
    void checkrun_body_();                                                                         \
  };                                                                                               \
  }                                                                                                \
  static void CHECKRUN_DETAIL_CONCAT(checkrun_check_, identifier)() {                              \
    ::checkrun::detail::run_with_fixture<CHECKRUN_DETAIL_CONCAT(checkrun_fixture_, identifier)>(); \
  }                                                                                                \
  static const ::checkrun::detail::CheckRegistration CHECKRUN_DETAIL_CONCAT(                       \
      checkrun_registration_, identifier){                                                         \
      ::checkrun::detail::CheckSite(CHECKRUN_DETAIL_MODULE_NAME, CHECKRUN_DETAIL_SITE),            \
      #identifier, "_WITH" #fixture ", " #identifier,                                              \
      &CHECKRUN_DETAIL_CONCAT(checkrun_check_, identifier), ::checkrun::CheckOption{__VA_ARGS__}}; \
  void CHECKRUN_DETAIL_CONCAT(checkrun_fixture_, identifier)::checkrun_body_()

#endif
