#include "ModuleLoader.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace eng {
namespace {

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// dlerror says "<place>: <reason>" for the file itself; the reason alone names what is missing
// (a library the module needs) or wrong (a broken file).
std::string reason(const std::string& place, const char* error) {
    std::string e = error ? error : "cannot be loaded";
    if (e.compare(0, place.size() + 2, place + ": ") == 0) e.erase(0, place.size() + 2);
    return e;
}

}  // namespace

ModuleLoad loadModule(const std::vector<std::string>& places) {
    ModuleLoad r;
    for (const std::string& p : places) {
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0) continue;
        if (void* h = ::dlopen(p.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            r.handle = h;
            r.why.clear();
            return r;
        }
        const std::string e = reason(p, ::dlerror());
        if (r.why.empty()) r.why = e;
    }
    if (r.why.empty())
        r.why = (places.empty() ? std::string("the module") : baseName(places.front())) + " is not installed";
    return r;
}

}  // namespace eng
