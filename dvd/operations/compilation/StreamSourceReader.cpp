// The stream reader interface of the VOB writers.
#include "dvd/operations/compilation/StreamSourceReader.h"

StreamSourceReader::~StreamSourceReader() = default;
