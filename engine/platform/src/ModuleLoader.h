#pragma once
// Opens a module of the program (a shared object loaded at run time) from the first of several
// places that holds it, and says in one phrase why it could not when none does.
#include <string>
#include <vector>

namespace eng {

struct ModuleLoad {
    void* handle = nullptr;  // dlopen's handle, or null
    // Why no place gave a module: the loader's words for the first place that holds the file (a
    // library the module needs is missing, a broken file), or that the module is not installed.
    std::string why;
};

// Tries `places` in order with dlopen(RTLD_NOW | RTLD_LOCAL). A place without the file is passed
// over quietly: only the error of a file that is there tells what is wrong.
ModuleLoad loadModule(const std::vector<std::string>& places);

}  // namespace eng
