// The headless driver's script: every line either parses, is skipped, or fails with a reason.
#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "engine/headless/Driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    while (std::getline(in, line)) {
        eng::Driver::Command c;
        bool skip = false;
        std::string error;
        const bool ok = eng::Driver::parse(line, c, skip, error);
        if (!ok && error.empty()) fuzz::fail("refused line without a reason");
        if (ok && !skip && c.op == eng::Driver::Command::Op::Wait && !(c.seconds >= 0))
            fuzz::fail("wait for a negative or not-a-number time accepted");
    }
    return 0;
}
