#pragma once
// Where relative picture and font paths are found. By default the asset tree next to the
// binary (<dir of binary>/assets); the launcher sets --assets; a platform layer may install a
// resolver of its own. Absolute paths are used as they are.
#include <functional>
#include <string>

namespace eng {

class AssetPaths {
  public:
    using Resolver = std::function<std::string(const std::string&)>;
    static void setRoot(const std::string& dir);
    static const std::string& root();
    static void setResolver(Resolver r);
    static std::string resolve(const std::string& path);
    static void reset();
};

}  // namespace eng
