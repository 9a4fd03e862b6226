// The generic render filter library as an in-process server: its four exported entry points.
#include "media/dshow/norbane/GenericRender.h"

MEDIA_DSHOW_SERVER_ENTRIES(&media::dshow::kGenericRenderTemplate, 1)
