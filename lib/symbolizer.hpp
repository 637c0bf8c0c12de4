// Naming code addresses: the function, the object file and offset, and the source line.
#ifndef LIB_SYMBOLIZER_HPP
#define LIB_SYMBOLIZER_HPP

#include <cstdint>
#include <optional>
#include <string>

namespace checkrun {

/// What is known about one code address. Empty texts and a zero line mean unknown.
struct CodeLocation {
  std::string name;           ///< demangled name of the function holding the address
  std::string module;         ///< file of the object holding the address
  std::uintptr_t offset = 0;  ///< address relative to that object's load address
  std::string file;           ///< source file as the debug information names it, if any
  int line = 0;               ///< source line in `file`
};

/// Describes `address`, a place inside a function (for a return address, pass one byte
/// before it). Names come from the object's full symbol table, so functions with internal
/// linkage are named too, and the source line from its debug information; an object without
/// either falls back to its dynamic symbols. Thread-safe; the tables are read at the first call.
CodeLocation describe_code_address(std::uintptr_t address);

/// Gives names to functions of the program's own: `namer` is asked with each described
/// function's start address and answers with a name for it, or nothing. A check's body so shows
/// as the check's name ("port::fails_comparison") instead of the function its macro made for it.
/// The namer is called on any thread that describes an address. Thread-safe.
using FunctionNamer = std::optional<std::string> (*)(std::uintptr_t start);
void set_function_namer(FunctionNamer namer);

/// The demangled form of a symbol name, or the name itself when it is not a mangled one.
std::string demangle_symbol(const char* symbol);

}  // namespace checkrun

#endif
