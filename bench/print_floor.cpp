// The floor of the whole-process benchmark: a C++ program that prints as many lines as a run of
// the sixteen checks prints (the count is the first argument) and exits.
#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
  const long lines = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
  for (long i = 0; i < lines; ++i) std::cout << "test tests::a_check_of_the_suite ... ok\n";
  std::cout.flush();
  return 0;
}
