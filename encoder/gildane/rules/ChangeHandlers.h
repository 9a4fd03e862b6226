// The property-change handlers of the settings tree's trigger keys: each reads what it needs from
// the tree, runs its rules in a fixed order and, in mode 2, reports the changed copies to the
// framework's change sink in the order of the tree.
#pragma once

#include <cstddef>

#include "outside/encoder-framework/DependencyRegistry.h"

namespace gildane {

// The handlers in the order of kHandlerKeys (SettingsTree.h), each taking a CodecContext as its
// context: 406, 32, 3, 31, 411, 315, 316, 325, 5, 9, 11, 10, 409, 416, 317. They answer the status
// of the last property they read (0 without a context), and kVErrNoMemory when the change list
// cannot be made. They run on the options dialog's thread, without the codec's lock.
const Tondrel::PropertyChangeHandler* ChangeHandlers();
inline constexpr size_t kChangeHandlerCount = 15;

} // namespace gildane
