// BASE_EXT_ATTR: the "not implemented" answers of the extended-attribute operations.
#include "dvd/files/api/fsapi/BaseExtAttr.h"

#include "dvd/files/api/fsapi/FsErrors.h"

namespace {
constexpr const char* kExtAttrSource = "api\\fsapi\\base\\base_ext_attr";
} // namespace

BASE_EXT_ATTR::BASE_EXT_ATTR(int32_t type) : volumeType(type) {}

BASE_EXT_ATTR::~BASE_EXT_ATTR() = default;

int32_t BASE_EXT_ATTR::notImplementedHere(const char* operation, int32_t line) {
    notImplemented(operation, kExtAttrSource, line, __DATE__, __TIME__, VolumeTypeName(volumeType));
    return setRetval(kFsNotImplemented, false);
}

int32_t BASE_EXT_ATTR::checkInit() {
    return kFsNoError;
}

int32_t BASE_EXT_ATTR::attrType(uint32_t* type) {
    *type = 0;
    return notImplementedHere("attrType", __LINE__);
}

int32_t BASE_EXT_ATTR::attrSubtype(uint8_t* subtype) {
    *subtype = 0;
    return notImplementedHere("attrSubtype", __LINE__);
}

int32_t BASE_EXT_ATTR::attrDataLength(uint32_t* length) {
    *length = 0;
    return notImplementedHere("attrDataLength", __LINE__);
}

int32_t BASE_EXT_ATTR::getAttrID(char* text, uint32_t capacity) {
    if (text != nullptr && capacity > 0) text[0] = '\0';
    return notImplementedHere("getAttrID", __LINE__);
}

int32_t BASE_EXT_ATTR::read(void*, uint32_t, uint32_t* count) {
    *count = 0;
    return notImplementedHere("read", __LINE__);
}
