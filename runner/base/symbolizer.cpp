// Code addresses named from the program's own ELF tables (symbols and debug lines), read with
// the toolchain's libbacktrace; the dynamic loader's tables serve as the fallback.
#include "runner/base/symbolizer.hpp"

#include <cxxabi.h>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <checkrun/checkrun.hpp>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

// libbacktrace's interface, as GCC's runtime support ships it.
extern "C" {
struct backtrace_state;
using backtrace_error_callback = void (*)(void* data, const char* msg, int errnum);
using backtrace_full_callback = int (*)(void* data, std::uintptr_t pc, const char* filename,
                                        int lineno, const char* function);
using backtrace_syminfo_callback = void (*)(void* data, std::uintptr_t pc, const char* symname,
                                            std::uintptr_t symval, std::uintptr_t symsize);
backtrace_state* backtrace_create_state(const char* filename, int threaded,
                                        backtrace_error_callback error_callback, void* data);
int backtrace_pcinfo(backtrace_state* state, std::uintptr_t pc, backtrace_full_callback callback,
                     backtrace_error_callback error_callback, void* data);
int backtrace_syminfo(backtrace_state* state, std::uintptr_t addr,
                      backtrace_syminfo_callback callback, backtrace_error_callback error_callback,
                      void* data);
}

namespace checkrun {

namespace {

// Missing tables are not an error here: the frame is then shown by its place only.
void ignore_error(void*, const char*, int) {}

backtrace_state* tables() {
  // Created once per process; libbacktrace keeps what it reads and never frees it.
  static backtrace_state* const state =
      backtrace_create_state(nullptr, /*threaded=*/1, ignore_error, nullptr);
  return state;
}

struct SourceLine {
  std::string file;
  int line = 0;
};

// Called once per function at the address, innermost inlined function first; the last call
// is the function that holds the code, with the line in it.
int take_line(void* data, std::uintptr_t, const char* filename, int lineno, const char*) {
  auto* out = static_cast<SourceLine*>(data);
  if (filename != nullptr && lineno > 0) {
    // Files of this source tree are shown relative to it, as failure headers show them.
    out->file = detail::source_relative(filename, CHECKRUN_DETAIL_SOURCE_ROOT);
    out->line = lineno;
  }
  return 0;
}

struct SymbolFound {
  std::string name;
  std::uintptr_t start = 0;
};

void take_symbol(void* data, std::uintptr_t, const char* symname, std::uintptr_t symval,
                 std::uintptr_t) {
  if (symname == nullptr) return;
  auto* found = static_cast<SymbolFound*>(data);
  found->name = demangle_symbol(symname);
  found->start = symval;
}

// The namer of the program's own functions, if any.
std::atomic<FunctionNamer> function_namer{nullptr};

struct ObjectSearch {
  std::uintptr_t address = 0;
  std::string name;
  std::uintptr_t base = 0;
  bool found = false;
};

int find_object(dl_phdr_info* info, std::size_t, void* data) {
  auto* search = static_cast<ObjectSearch*>(data);
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (search->address >= start && search->address < start + segment.p_memsz) {
      search->name = info->dlpi_name != nullptr ? info->dlpi_name : "";
      search->base = info->dlpi_addr;
      search->found = true;
      return 1;
    }
  }
  return 0;
}

// The program's own file: the loader names it by an empty name.
std::string own_program_path() {
  std::array<char, 4096> path{};
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  return length > 0 ? std::string(path.data(), static_cast<std::size_t>(length)) : std::string();
}

}  // namespace

std::string demangle_symbol(const char* symbol) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(symbol, nullptr, nullptr, &status),
                                             std::free);
  if (status == 0 && out) return std::string(out.get());
  return std::string(symbol);
}

void set_function_namer(FunctionNamer namer) { function_namer.store(namer); }

CodeLocation describe_code_address(std::uintptr_t address) {
  CodeLocation where;
  std::uintptr_t start = 0;
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(address), &info) != 0 && info.dli_fname != nullptr &&
      info.dli_fname[0] != '\0') {
    if (info.dli_sname != nullptr) {
      where.name = demangle_symbol(info.dli_sname);
      start = reinterpret_cast<std::uintptr_t>(info.dli_saddr);
    }
    where.module = info.dli_fname;
    where.offset = address - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  } else {
    // A statically linked program has no loader tables to ask.
    ObjectSearch search;
    search.address = address;
    ::dl_iterate_phdr(find_object, &search);
    if (search.found) {
      where.module = search.name.empty() ? own_program_path() : search.name;
      where.offset = address - search.base;
    }
  }
  if (backtrace_state* const state = tables()) {
    if (where.name.empty()) {
      SymbolFound found;
      backtrace_syminfo(state, address, take_symbol, ignore_error, &found);
      where.name = std::move(found.name);
      start = found.start;
    }
    SourceLine source;
    backtrace_pcinfo(state, address, take_line, ignore_error, &source);
    where.file = std::move(source.file);
    where.line = source.line;
  }
  if (const FunctionNamer namer = function_namer.load(); namer != nullptr && start != 0) {
    if (std::optional<std::string> name = namer(start)) where.name = std::move(*name);
  }
  return where;
}

}  // namespace checkrun
