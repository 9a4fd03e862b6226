// The interface through which the image writer asks for the bytes of each file of the image.
#include "dvd/image/StreamLocator.h"

namespace Image {

StreamLocator::~StreamLocator() = default;

} // namespace Image
