// The headless driver's script: every line either parses, is skipped, or fails with a reason.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/headless/Driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Cut into lines as the driver reads its script (getline on '\n'), without a stream per input.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string line(text.substr(start, end - start));
        start = end + 1;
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
