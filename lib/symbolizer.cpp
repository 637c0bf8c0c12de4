// Code addresses named from the program's own ELF tables (symbols and debug lines), read with
// the toolchain's libbacktrace; the dynamic loader's tables serve as the fallback.
#include "lib/symbolizer.hpp"

#include <cxxabi.h>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

// libbacktrace's interface, as GCC's runtime support ships it.
extern "C" {
// The C library's dl_iterate_phdr, named by the link, which routes the references of the link's
// objects to dl_iterate_phdr (libbacktrace's among them) to __wrap_dl_iterate_phdr below. A link
// without that option leaves it null, and the calls go to the C library directly.
[[gnu::weak]] int __real_dl_iterate_phdr(int (*callback)(dl_phdr_info*, std::size_t, void*),
                                         void* data);
int __wrap_dl_iterate_phdr(int (*callback)(dl_phdr_info*, std::size_t, void*), void* data);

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

using PhdrCallback = int (*)(dl_phdr_info*, std::size_t, void*);

// The one loaded object that a table being read may see. libbacktrace reads, when it reads its
// tables, the tables of every object the loader lists; the program's lookups hand it only the
// object of the address at hand instead, so that naming a frame of the program does not read the
// debug files of the C library and of every other library loaded beside it.
struct ObjectFilter {
  std::uintptr_t base = 0;  ///< load address of the admitted object
  bool rename = false;      ///< list it under the empty name, which stands for the opened file
  PhdrCallback callback = nullptr;
  void* data = nullptr;
};

thread_local ObjectFilter* active_filter = nullptr;

int admit_object(dl_phdr_info* info, std::size_t size, void* data) {
  auto* filter = static_cast<ObjectFilter*>(data);
  if (info->dlpi_addr != filter->base) return 0;
  if (!filter->rename) return filter->callback(info, size, filter->data);
  dl_phdr_info renamed = *info;
  renamed.dlpi_name = "";
  return filter->callback(&renamed, size, filter->data);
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
    out->file = filename;
    out->line = lineno;
  }
  return 0;
}

int ignore_line(void*, std::uintptr_t, const char*, int, const char*) { return 0; }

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

// The tables of one loaded object, read at its first lookup and kept from then on: libbacktrace
// never frees what it reads.
struct ObjectTables {
  std::uintptr_t base = 0;
  backtrace_state* state = nullptr;
  /// The library's file name, which the state keeps pointing to; held here, where it stays
  /// reachable (libbacktrace's own memory is mapped outside the heap).
  std::unique_ptr<char[]> file;
};

// Guards the list of read tables and every first read (which sets the calling thread's filter).
std::mutex tables_mutex;

std::vector<ObjectTables>& read_tables() {
  // Never destroyed: a thread may still name a frame while the process ends.
  static auto* const tables = new std::vector<ObjectTables>();
  return *tables;
}

// The tables of `object`, which holds `address`, or null when it has none or they cannot be had
// now. A thread that stopped for good in the middle of a lookup (a crash) keeps the lock; the
// others then wait a little and go on without tables.
backtrace_state* tables_for(const ObjectSearch& object, std::uintptr_t address) {
  std::unique_lock<std::mutex> lock(tables_mutex, std::defer_lock);
  for (int attempt = 0; !lock.try_lock(); ++attempt) {
    if (attempt == 250) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::vector<ObjectTables>& tables = read_tables();
  for (const ObjectTables& known : tables) {
    if (known.base == object.base) return known.state;
  }
  // The program's own file is opened as the running executable; a library is opened by its name
  // and shown to libbacktrace under the executable's empty name, so that it is read as the one
  // object of those tables, at its own load address.
  // libbacktrace keeps the file's name as given, so a library's name is kept for good too.
  const bool program = object.name.empty();
  std::unique_ptr<char[]> file;
  if (!program) {
    file = std::make_unique<char[]>(object.name.size() + 1);
    std::memcpy(file.get(), object.name.c_str(), object.name.size() + 1);
  }
  backtrace_state* const state =
      backtrace_create_state(file.get(), /*threaded=*/1, ignore_error, nullptr);
  if (state != nullptr) {
    ObjectFilter filter;
    filter.base = object.base;
    filter.rename = !program;
    active_filter = &filter;
    // The first lookup reads the tables, through the filter.
    backtrace_pcinfo(state, address, ignore_line, ignore_error, nullptr);
    active_filter = nullptr;
  }
  tables.push_back(ObjectTables{object.base, state, std::move(file)});
  return state;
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
  // The object is found once: by the loader's lookup where there is one, which also names the
  // symbol, else by walking the list of loaded objects.
  ObjectSearch object;
  object.address = address;
  Dl_info info{};
  link_map* map = nullptr;
  const bool known = ::dladdr1(reinterpret_cast<void*>(address), &info,
                               reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) != 0;
  if (known && map != nullptr) {
    object.name = map->l_name != nullptr ? map->l_name : "";
    object.base = map->l_addr;
    object.found = true;
  }
  if (known && info.dli_fname != nullptr && info.dli_fname[0] != '\0') {
    if (info.dli_sname != nullptr) {
      where.name = demangle_symbol(info.dli_sname);
      start = reinterpret_cast<std::uintptr_t>(info.dli_saddr);
    }
    where.module = info.dli_fname;
    where.offset = address - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  } else {
    // A statically linked program has no loader tables to ask.
    if (!object.found) ::dl_iterate_phdr(find_object, &object);
    if (object.found) {
      where.module = object.name.empty() ? own_program_path() : object.name;
      where.offset = address - object.base;
    }
  }
  if (backtrace_state* const state = object.found ? tables_for(object, address) : nullptr) {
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

// Lists the loaded objects, or only the one object that a first read of tables on this thread
// admits. The filter holds for that one call.
int __wrap_dl_iterate_phdr(int (*callback)(dl_phdr_info*, std::size_t, void*), void* data) {
  // Only a link with the option calls this function. A static link that left the C library's
  // function out has nothing to list: naming ::dl_iterate_phdr here would call this function
  // again, for ever.
  const auto list = __real_dl_iterate_phdr;
  if (list == nullptr) return 0;
  checkrun::ObjectFilter* const filter = checkrun::active_filter;
  if (filter == nullptr) return list(callback, data);
  checkrun::active_filter = nullptr;
  filter->callback = callback;
  filter->data = data;
  return list(checkrun::admit_object, filter);
}
