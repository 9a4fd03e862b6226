// The generic source filter library as an in-process server: its four exported entry points.
#include "media/dshow/virdane/GenericSource.h"

MEDIA_DSHOW_SERVER_ENTRIES(&media::dshow::kGenericSourceTemplate, 1)
