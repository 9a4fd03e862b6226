// The plug-in base's programs: the store built from the parameters, programs stored and recalled as
// big-endian cells, chunks for the host and the factory bank.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/framework/ParameterSet.h"
#include "audio/framework/PluginEditor.h"
#include "audio/framework/PluginEffect.h"
#include "audio/framework/SnapshotBank.h"

namespace audio {

namespace {

void PutFloatBigEndian(uint8_t* cell, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    for (int i = 0; i < 4; ++i) cell[i] = static_cast<uint8_t>(bits >> (24 - 8 * i));
}

float GetFloatBigEndian(const uint8_t* cell) {
    const uint32_t bits =
        uint32_t(cell[0]) << 24 | uint32_t(cell[1]) << 16 | uint32_t(cell[2]) << 8 | cell[3];
    float value = 0;
    std::memcpy(&value, &bits, 4);
    return value;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

int32_t CPluginEffect::initPrograms() {
    if (parameters_ == nullptr) return 0;
    std::vector<int32_t> cellSizes;
    for (int32_t i = 0; i < storedParameters_; ++i)
        cellSizes.push_back(parameters_->isBlob(i) ? parameters_->getSize(i) : 4);
    store_ = std::make_unique<CProgramStore>(programs_, cellSizes);
    programSize_ = store_->programSize();
    nameCellIndex_ = storedParameters_;
    nameCellSize_ = kProgramNameSize;
    for (int32_t k = 0; k < programs_; ++k) {
        storeProgram(k);
        std::snprintf(store_->name(k), kProgramNameSize, "Init %d", k + 1);
    }
    loadFactoryBank();
    if (editor != nullptr) setProgram(0);
    if (snapshotsEnabled_) {
        snapshots_ = std::make_unique<CSnapshotBank>(this);
        snapshots_->captureStartup();
    }
    return 1;
}

void CPluginEffect::storeProgram(int32_t program) {
    if (store_ == nullptr || parameters_ == nullptr || program < 0 || program >= programs_) return;
    for (int32_t i = 0; i < storedParameters_; ++i) {
        uint8_t* cell = store_->cell(program, i);
        const int32_t size = store_->cellSize(i);
        if (parameters_->isBlob(i)) {
            // The cell's own size: a block that has since grown never writes past its cell.
            if (size > 0) parameters_->getBlob(i, cell, size, 0);
            swapBlock(cell, size);
        } else {
            PutFloatBigEndian(cell, getParameter(i));
        }
    }
}

void CPluginEffect::recallProgram(int32_t program) {
    if (store_ == nullptr || parameters_ == nullptr || program < 0 || program >= programs_) return;
    parameters_->raiseRecallDepth();
    for (int32_t i = 0; i < storedParameters_; ++i) {
        const uint8_t* cell = store_->cell(program, i);
        const int32_t size = store_->cellSize(i);
        if (parameters_->isBlob(i)) {
            std::vector<uint8_t> native(cell, cell + size);
            swapBlock(native.data(), size);
            if (size > 0) parameters_->setBlob(i, native.data(), size, 0);
            if (CPluginEditor* view = pluginEditor()) view->blobChanged(i, native.data(), size, 0);
        } else {
            float value = GetFloatBigEndian(cell);
            // A chunk from the host may carry any bits: what is no number takes the default, and a
            // host parameter stays within 0 to 1.
            if (i < vstParameters_) {
                if (!std::isfinite(value)) value = parameters_->getNormalisedDefault(i);
                value = std::clamp(value, 0.0f, 1.0f);
            } else if (!std::isfinite(value)) {
                const ParameterRecord* record = parameters_->record(i);
                value = record != nullptr ? record->defaultValue : 0.0f;
            }
            setParameter(i, value);
        }
    }
    parameters_->lowerRecallDepth();
}

int32_t CPluginEffect::getChunk(void** data, bool isPreset) {
    if (data == nullptr) return 0;
    *data = nullptr;
    if (store_ == nullptr) return 0;
    storeProgram(curProgram);
    if (isPreset) {
        *data = store_->programData(curProgram);
        return store_->programSize();
    }
    *data = store_->programData(0);
    return store_->bankSize();
}

int32_t CPluginEffect::setChunk(void* data, int32_t byteSize, bool isPreset) {
    if (store_ == nullptr || data == nullptr) return 0;
    // Only a whole program (preset) or a whole bank is taken: a chunk of any other length was made
    // for other parameters, and laying it over the cells would mix two layouts; it changes nothing.
    const int32_t expected = isPreset ? store_->programSize() : store_->bankSize();
    if (byteSize != expected) return 0;
    uint8_t* target = isPreset ? store_->programData(curProgram) : store_->programData(0);
    std::memcpy(target, data, static_cast<size_t>(expected));
    // Names come back terminated whatever the chunk held.
    for (int32_t k = 0; k < programs_; ++k) store_->name(k)[kProgramNameSize - 1] = '\0';
    recallProgram(curProgram);
    return 0;
}

const char* CPluginEffect::factoryBankText(int32_t* lengthWithTerminator) {
    if (lengthWithTerminator != nullptr) *lengthWithTerminator = 0;
    return nullptr;
}

void CPluginEffect::loadFactoryBank() {
    if (store_ == nullptr) return;
    int32_t length = 0;
    const char* text = factoryBankText(&length);
    const int32_t bank = store_->bankSize();
    if (text == nullptr || length != 2 * bank + 1) return;
    std::vector<uint8_t> bytes(static_cast<size_t>(bank));
    for (int32_t i = 0; i < bank; ++i) {
        const int high = HexDigit(text[2 * i]);
        const int low = HexDigit(text[2 * i + 1]);
        // A text that is not all hexadecimal digits is no factory bank.
        if (high < 0 || low < 0) return;
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(high << 4 | low);
    }
    setChunk(bytes.data(), bank, false);
}

} // namespace audio
