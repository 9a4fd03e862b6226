// Small services of the imaging layer that the device layer below it calls: the automated-test switch
// and the splitting of command result codes into their sense values.
#pragma once

#include <atomic>
#include <cstdint>

// Set while an image build runs in its automated-test mode (marker files "automate.test" /
// "automate.write"); cleared at the start of every build. Process-wide; read and written from any thread.
// While set, the recorder closes the tray again 20 s after opening it.
extern std::atomic<bool> AutomatedTestMode;

// The three sense values a command result code carries after CHECK CONDITION.
struct SenseValues {
    uint8_t key = 0;  // sense key
    uint8_t asc = 0;  // additional sense code
    uint8_t ascq = 0; // additional sense code qualifier
};

// Bits 16-23, 8-15 and 0-7 of a result code. Any code splits; a negative transport code gives the
// bytes of its two's complement form (-9997 gives FF D8 F3).
SenseValues SplitSense(int32_t code);

// True when all three values equal the given ones.
bool SenseEquals(const SenseValues& record, uint8_t key, uint8_t asc, uint8_t ascq);
