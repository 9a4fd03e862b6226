// The per-project cache of open session files: the out-of-line destructor anchors its virtual table.
#include "dvd/sessions/SessionFileMgrCache.h"

SessionFileMgrCache::~SessionFileMgrCache() = default;
