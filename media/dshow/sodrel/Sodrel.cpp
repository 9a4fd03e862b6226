// The dump filter library as an in-process server: its four exported entry points.
#include "media/dshow/sodrel/DumpFilter.h"

MEDIA_DSHOW_SERVER_ENTRIES(&media::dshow::kDumpTemplate, 1)
