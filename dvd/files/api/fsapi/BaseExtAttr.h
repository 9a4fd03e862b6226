// BASE_EXT_ATTR: one extended attribute of a file, with default answers for every attribute operation.
#pragma once

#include <cstdint>

#include "dvd/files/api/fsapi/BaseCommon.h"

// Every operation answers "not implemented" here (source "api\fsapi\base\base_ext_attr", the
// volume type's name) and stores -16063; flavours with extended attributes answer them. Out
// arguments are set to 0 (an empty text) first. Objects are counted by their holders.
class BASE_EXT_ATTR : public BASE_COMMON {
public:
    explicit BASE_EXT_ATTR(int32_t volumeType);
    virtual ~BASE_EXT_ATTR();

    // 0: an attribute may always be asked.
    int32_t checkInit() override;
    // The attribute type (32-bit).
    virtual int32_t attrType(uint32_t* type);
    // The attribute subtype (8-bit).
    virtual int32_t attrSubtype(uint8_t* subtype);
    // Bytes of data after the attribute's 12-byte header.
    virtual int32_t attrDataLength(uint32_t* length);
    // The attribute's identifier as text, at most capacity - 1 characters and a terminating zero.
    virtual int32_t getAttrID(char* text, uint32_t capacity);
    // Copies at most `length` bytes of the data; *count the bytes copied.
    virtual int32_t read(void* buffer, uint32_t length, uint32_t* count);

    int32_t getVolumeType() const noexcept { return volumeType; }

protected:
    int32_t notImplementedHere(const char* operation, int32_t line);

    int32_t volumeType;
};
