// The per-project cache of a project root: copying and destruction.
#include "dvd/model/DREditorCache.h"

DREditorCache::~DREditorCache() = default;

AVUndo::ClientCache* DREditorCache::Clone() const {
    return new DREditorCache(*this);
}
