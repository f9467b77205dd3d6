// The writable folder of the page is an IndexedDB-backed file system (mounted by the page before
// the game starts): writes land in memory and are copied to the database here. One copy runs at
// a time; writes during a copy ask for one more after it. A refused copy (a full quota, storage
// turned off) is said once: the values stay in memory for this visit and the game goes on.
#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

#include <atomic>

#include "engine/base/Log.h"
#include "engine/platform/WritableSync.h"

extern "C" EMSCRIPTEN_KEEPALIVE void kb_writable_sync_failed(int code) {
    static std::atomic<bool> said{false};
    if (said.exchange(true)) return;
    eng::Log::print("WritableSync: the browser refused to store the data (error %d); it stays in memory",
                    code);
}

namespace eng {
namespace {

EM_JS(void, kbSyncWritable, (), {
    var s = Module.kbSyncState || (Module.kbSyncState = {running : false, again : false});
    function copy() {
        s.running = true;
        FS.syncfs(
            false, function(err) {
                s.running = false;
                if (err) _kb_writable_sync_failed(err.errno || 0);
                if (s.again) {
                    s.again = false;
                    copy();
                } else if (Module.kbSynced) {
                    Module.kbSynced();
                }
            });
    }
    if (s.running) {
        s.again = true;
    } else {
        copy();
    }
});

void syncOnMain() {
    kbSyncWritable();
}

}  // namespace

void WritableSync::afterWrite() {
    // The file system's database calls belong to the page's own thread.
    if (emscripten_is_main_runtime_thread()) {
        kbSyncWritable();
    } else {
        emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_V, syncOnMain);
    }
}

}  // namespace eng
