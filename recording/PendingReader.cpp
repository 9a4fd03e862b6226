// The library reader of a reader object, until the reader class is part of the module: no reader
// object can be made yet, so there is never a library reader to hand out. The reader class defines
// this accessor beside itself and this file goes.
#include "recording/DiscInterfaces.h"

namespace recording {

qorvel::CCdxCDReader* LibraryReaderOf(ICdxCDReader* /*reader*/) {
    return nullptr;
}

} // namespace recording
