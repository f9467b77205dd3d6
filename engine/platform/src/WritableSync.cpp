#include "engine/platform/WritableSync.h"

namespace eng {

// Files::write and SQLite flush to disk before they return: nothing is left to do.
void WritableSync::afterWrite() {}

}  // namespace eng
