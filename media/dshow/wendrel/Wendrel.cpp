// The AvSource filter library as an in-process server: its four exported entry points.
#include "media/dshow/wendrel/AvSource.h"

MEDIA_DSHOW_SERVER_ENTRIES(&media::dshow::kAvSourceTemplate, 1)
