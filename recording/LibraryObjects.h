// The recording library objects held inside the module's COM objects, for the classes that hand
// them to the library (an interface argument of one of the module's own classes is taken as that
// class's object, without a QueryInterface). Each accessor answers null for a null argument and for
// one that is no object of this module's class (the methods refuse those with E_INVALIDARG first).
#pragma once

#include "outside/qorvel/Library.h"

struct ICdxLog;
struct ICdxDeviceInfo;
struct ICdxActiveCluster;
struct ICdxCDChangerRange;
struct ICdxCDWriter;
struct ICdxCDReader;

namespace recording {

qorvel::CCdxLog* LibraryLogOf(ICdxLog* log);
qorvel::CCdxDeviceInfo* DeviceRecordOf(ICdxDeviceInfo* info);
qorvel::CCdxActiveCluster* ClusterOf(ICdxActiveCluster* cluster);
qorvel::CCdxCDChangerRange* ChangerRangeOf(ICdxCDChangerRange* range);
// The library writer a writer object refers to (null for one made directly by class id); the
// argument must be a writer of this module.
qorvel::CCdxCDWriter*& LibraryWriterOf(ICdxCDWriter* writer);
qorvel::CCdxCDReader*& LibraryReaderOf(ICdxCDReader* reader);
// The module's one library device manager; null before Initialize and after Close.
qorvel::CCdxDeviceMgr* SharedDeviceManager();

} // namespace recording
