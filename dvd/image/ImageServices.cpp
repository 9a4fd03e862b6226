// The automated-test switch and the sense splitting of command result codes.
#include "dvd/image/ImageServices.h"

std::atomic<bool> AutomatedTestMode{false};

SenseValues SplitSense(int32_t code) {
    const uint32_t bits = static_cast<uint32_t>(code);
    SenseValues values;
    values.key = static_cast<uint8_t>(bits >> 16);
    values.asc = static_cast<uint8_t>(bits >> 8);
    values.ascq = static_cast<uint8_t>(bits);
    return values;
}

bool SenseEquals(const SenseValues& record, uint8_t key, uint8_t asc, uint8_t ascq) {
    return record.key == key && record.asc == asc && record.ascq == ascq;
}
