// Child of the crash-survival test: opens the settings store given as argv[1] and writes
// "counter" = last value + 1, + 2, ... for ever. After each write returns it reports the value
// on stdout (4 bytes), so the parent knows which writes were acknowledged when it kills us.
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/platform/SettingsStore.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    eng::SettingsStore::setFilePath(argv[1]);
    int32_t value = eng::SettingsStore::getInt("counter", 0);
    for (;;) {
        ++value;
        eng::SettingsStore::setInt("counter", value);
        if (::write(1, &value, sizeof value) != sizeof value) return 3;
    }
}
