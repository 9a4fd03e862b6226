// The stream reader interface of the VOB writers.
#include "dvd/operations/StreamSourceReader.h"

StreamSourceReader::~StreamSourceReader() = default;
