// SPDX-License-Identifier: GPL-3.0-or-later
// A shared library opened when it is first needed: FreeType and libpng serve only PCF and
// outline sources and pictures, and a conversion of a PSF or BDF font need not pay for
// mapping them (and the libraries they pull in) at every start.
#pragma once

#include <dlfcn.h>

#include <string>
#include <utility>

namespace q19::font {

class SharedLibrary {
 public:
  // `soname` as the dynamic linker finds it; `package` the Debian package that ships it.
  SharedLibrary(const char* soname, const char* package) : handle_(::dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) error_ = std::string(soname) + " cannot be loaded: install Debian package " + package;
  }
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  ~SharedLibrary() {
    if (handle_) ::dlclose(handle_);
  }

  // Why the library or a function of it is missing, or empty.
  const std::string& Error() const { return error_; }

  // Sets `function` to the library's symbol `name`; false (with Error() set) when missing.
  template <typename Function>
  bool Bind(Function*& function, const char* name) {
    function = handle_ ? reinterpret_cast<Function*>(::dlsym(handle_, name)) : nullptr;
    if (!function && error_.empty()) error_ = std::string("the library has no ") + name;
    return function != nullptr;
  }

 private:
  void* handle_;
  std::string error_;
};

}  // namespace q19::font
