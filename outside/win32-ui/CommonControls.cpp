// The common controls' set-up: their window classes are registered from the start.
#include "outside/win32-ui/CommonControls.h"

namespace win32 {

void InitCommonControls() {}

} // namespace win32
