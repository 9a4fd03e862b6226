// The parameter model: conversions between plain and normalised values, change marks and byte blocks.
#include "audio/framework/ParameterSet.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace audio {

namespace {

// Values, marks and the changed count cross between the host's threads one word at a time.
float LoadWord(const float& word) {
    return std::atomic_ref<float>(const_cast<float&>(word)).load(std::memory_order_relaxed);
}
int32_t LoadWord(const int32_t& word) {
    return std::atomic_ref<int32_t>(const_cast<int32_t&>(word)).load(std::memory_order_relaxed);
}
void StoreWord(float& word, float value) {
    std::atomic_ref<float>(word).store(value, std::memory_order_relaxed);
}
void StoreWord(int32_t& word, int32_t value) {
    std::atomic_ref<int32_t>(word).store(value, std::memory_order_relaxed);
}

} // namespace

void CopyParameterText(char (&field)[kParameterTextSize], const char* text) {
    std::memset(field, 0, sizeof field);
    if (text != nullptr) std::strncpy(field, text, sizeof field - 1);
}

CParameterSet::CParameterSet(int32_t count)
    : blocks_(static_cast<size_t>(std::max(count, 0))), count_(std::max(count, 0)),
      records_(static_cast<size_t>(count_)) {}

CParameterSet::~CParameterSet() = default;

const ParameterRecord* CParameterSet::record(int32_t index) const {
    return valid(index) ? &records_[static_cast<size_t>(index)] : nullptr;
}

int32_t CParameterSet::changedCount() const {
    return LoadWord(changedCount_);
}

uint8_t* CParameterSet::block(int32_t index, int32_t* size) const {
    if (!valid(index)) return nullptr;
    auto& data = const_cast<std::vector<uint8_t>&>(blocks_[static_cast<size_t>(index)]);
    if (data.empty()) return nullptr;
    *size = static_cast<int32_t>(data.size());
    return data.data();
}

void CParameterSet::setValue(int32_t index, float value) {
    if (!valid(index)) return;
    ParameterRecord& record = records_[static_cast<size_t>(index)];
    StoreWord(record.value, value);
    if (record.tracked != 0) markChanged(index);
}

float CParameterSet::getValueAndClear(int32_t index) {
    if (!valid(index)) return 0;
    const ParameterRecord& record = records_[static_cast<size_t>(index)];
    const float value = LoadWord(record.value);
    if (record.tracked != 0) clearChanged(index);
    return value;
}

float CParameterSet::getValue(int32_t index) {
    return valid(index) ? LoadWord(records_[static_cast<size_t>(index)].value) : 0.0f;
}

void CParameterSet::setPlainValue(int32_t index, float normalised) {
    if (valid(index)) setValue(index, toPlain(index, normalised));
}

float CParameterSet::getNormalised(int32_t index) {
    return valid(index) ? toNormalised(index, getValueAndClear(index)) : 0.0f;
}

float CParameterSet::getNormalisedNoClear(int32_t index) {
    return valid(index) ? toNormalised(index, getValue(index)) : 0.0f;
}

void CParameterSet::setBlob(int32_t index, const void* source, int32_t length, int32_t offset) {
    int32_t size = 0;
    uint8_t* data = block(index, &size);
    if (data == nullptr || source == nullptr || offset < 0 || length < 0 || offset >= size) return;
    if (length == 0) length = records_[static_cast<size_t>(index)].size;
    std::memcpy(data + offset, source, static_cast<size_t>(std::min(length, size - offset)));
    if (records_[static_cast<size_t>(index)].tracked != 0) markChanged(index);
}

void CParameterSet::getBlobAndClear(int32_t index, void* destination, int32_t length, int32_t offset) {
    getBlob(index, destination, length, offset);
    if (valid(index) && records_[static_cast<size_t>(index)].tracked != 0) clearChanged(index);
}

int32_t CParameterSet::getBlob(int32_t index, void* destination, int32_t length, int32_t offset) {
    int32_t size = 0;
    const uint8_t* data = block(index, &size);
    if (data == nullptr || destination == nullptr || offset < 0 || length < 0 || offset >= size) return 0;
    if (length == 0) length = records_[static_cast<size_t>(index)].size;
    const int32_t copied = std::min(length, size - offset);
    std::memcpy(destination, data + offset, static_cast<size_t>(copied));
    return copied;
}

void CParameterSet::markChanged(int32_t index) {
    if (!valid(index)) return;
    int32_t& mark = records_[static_cast<size_t>(index)].changeMark;
    if (std::atomic_ref<int32_t>(mark).exchange(1, std::memory_order_relaxed) == 0)
        std::atomic_ref<int32_t>(changedCount_).fetch_add(1, std::memory_order_relaxed);
}

void CParameterSet::clearChanged(int32_t index) {
    if (!valid(index)) return;
    int32_t& mark = records_[static_cast<size_t>(index)].changeMark;
    if (std::atomic_ref<int32_t>(mark).exchange(0, std::memory_order_relaxed) == 0) return;
    std::atomic_ref<int32_t> count(changedCount_);
    int32_t present = count.load(std::memory_order_relaxed);
    while (present > 0 && !count.compare_exchange_weak(present, present - 1, std::memory_order_relaxed)) {
    }
}

void CParameterSet::defineParameter(int32_t index, float value, float min, float max, float step,
                                    const char* label, const char* name, const char* localizedName,
                                    int32_t style, int32_t tracked, int32_t size) {
    ParameterRecord record;
    record.index = index;
    record.value = value;
    record.defaultValue = value;
    record.min = min;
    record.max = max;
    record.step = step;
    CopyParameterText(record.label, label);
    CopyParameterText(record.name, name);
    CopyParameterText(record.localizedName, localizedName);
    record.style = style;
    record.tracked = tracked;
    record.size = size;
    record.changeMark = 1;
    record.tracks = 0;
    record.controlIndex = -1;
    defineRecord(record);
}

void CParameterSet::defineRecord(const ParameterRecord& given) {
    if (!valid(given.index)) return;
    const auto at = static_cast<size_t>(given.index);
    ParameterRecord& record = records_[at];
    record = given;
    if (record.size > 4)
        blocks_[at].assign(static_cast<size_t>(record.size), 0);
    else
        blocks_[at].clear();
    // A range of no width normalises every value to 0 instead of dividing by zero.
    record.scale = record.max != record.min ? 1.0f / (record.max - record.min) : 0.0f;
    record.steps = record.step > 0 ? (record.max - record.min) / record.step : 0.0f;
    record.name[kParameterTextSize - 1] = '\0';
    record.label[kParameterTextSize - 1] = '\0';
    if (record.tracked != 0) std::atomic_ref<int32_t>(changedCount_).fetch_add(1, std::memory_order_relaxed);
}

bool CParameterSet::isChanged(int32_t index) const {
    return valid(index) && LoadWord(records_[static_cast<size_t>(index)].changeMark) != 0;
}

bool CParameterSet::isBlob(int32_t index) const {
    return valid(index) && records_[static_cast<size_t>(index)].size != 4;
}

int32_t CParameterSet::getSize(int32_t index) const {
    return valid(index) ? std::max(records_[static_cast<size_t>(index)].size, 0) : 0;
}

float CParameterSet::getSteps(int32_t index) const {
    return valid(index) ? records_[static_cast<size_t>(index)].steps : 0.0f;
}

int32_t CParameterSet::getTracks(int32_t index) const {
    return valid(index) ? records_[static_cast<size_t>(index)].tracks : -1;
}

int32_t CParameterSet::getStyle(int32_t index) const {
    return valid(index) ? records_[static_cast<size_t>(index)].style : -1;
}

float CParameterSet::getNormalisedDefault(int32_t index) const {
    return valid(index) ? toNormalised(index, records_[static_cast<size_t>(index)].defaultValue) : 0.0f;
}

void CParameterSet::setControlIndex(int32_t index, int32_t control) {
    if (valid(index)) records_[static_cast<size_t>(index)].controlIndex = control;
}

void CParameterSet::setTracked(int32_t index, bool tracked) {
    if (!valid(index)) return;
    if (!tracked) clearChanged(index);
    records_[static_cast<size_t>(index)].tracked = tracked ? 1 : 0;
}

void CParameterSet::clearAllChanged() {
    for (ParameterRecord& record : records_) StoreWord(record.changeMark, 0);
    StoreWord(changedCount_, 0);
}

void CParameterSet::markAllTracked() {
    clearAllChanged();
    for (int32_t i = 0; i < count_; ++i)
        if (records_[static_cast<size_t>(i)].tracked != 0) markChanged(i);
}

float CParameterSet::toPlain(int32_t index, float normalised) const {
    if (!valid(index)) return 0;
    const ParameterRecord& record = records_[static_cast<size_t>(index)];
    if (!(record.steps > 0)) return record.min + (record.max - record.min) * normalised;
    const float plain = record.min + std::floor(normalised * record.steps + 0.5f) * record.step;
    if (record.min == 0.0f && std::fabs(plain) < record.step - 0.000001f) return 0.0f;
    return plain;
}

float CParameterSet::toNormalised(int32_t index, float plain) const {
    if (!valid(index)) return 0;
    const ParameterRecord& record = records_[static_cast<size_t>(index)];
    return (plain - record.min) * record.scale;
}

void CParameterSet::loadRecords(const ParameterRecord* records, int32_t n, bool keepValues) {
    if (records == nullptr) return;
    for (int32_t i = 0; i < n && i < count_; ++i) {
        if (!keepValues) {
            defineRecord(records[i]);
            continue;
        }
        ParameterRecord record = records[i];
        const int32_t target = record.index;
        record.value = getValueAndClear(target);
        if (isBlob(target) && record.size > 0) {
            std::vector<uint8_t> saved(static_cast<size_t>(record.size), 0);
            getBlobAndClear(target, saved.data(), record.size, 0);
            defineRecord(record);
            setBlob(target, saved.data(), record.size, 0);
        } else {
            defineRecord(record);
        }
    }
}

void CParameterSet::lowerEditorUpdateDepth() {
    // One thread raises and lowers it; the others only read.
    if (editorUpdateDepth_.load() > 0) --editorUpdateDepth_;
}

void CParameterSet::lowerRecallDepth() {
    if (recallDepth_.load() > 0) --recallDepth_;
}

float CParameterSet::getValueInRangeAndClear(int32_t index) {
    float value = getValueAndClear(index);
    const ParameterRecord* r = record(index);
    if (r == nullptr) return value;
    if (!std::isfinite(value)) value = r->defaultValue;
    return std::clamp(value, std::min(r->min, r->max), std::max(r->min, r->max));
}

const char* FactoryBankText(const CParameterSet* parameters, int32_t parameterCount,
                            const FactoryProgramRow* programs, int32_t programCount, std::string* store,
                            int32_t* lengthWithTerminator) {
    if (parameters == nullptr) {
        if (lengthWithTerminator != nullptr) *lengthWithTerminator = 0;
        return nullptr;
    }
    *store = FactoryBankHex(*parameters, parameterCount, programs, programCount);
    if (lengthWithTerminator != nullptr) *lengthWithTerminator = static_cast<int32_t>(store->size() + 1);
    return store->c_str();
}

std::string FactoryBankHex(const CParameterSet& parameters, int32_t parameterCount,
                           const FactoryProgramRow* programs, int32_t programCount) {
    constexpr size_t kNameCell = 64;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    const auto put = [&](uint8_t byte) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 15]);
    };
    for (int32_t k = 0; k < programCount; ++k) {
        for (int32_t i = 0; i < parameterCount; ++i) {
            const float normalised = parameters.toNormalised(i, programs[k].values[i]);
            uint32_t bits = 0;
            std::memcpy(&bits, &normalised, 4);
            for (int shift = 24; shift >= 0; shift -= 8) put(static_cast<uint8_t>(bits >> shift));
        }
        const char* name = programs[k].name != nullptr ? programs[k].name : "";
        const size_t length = std::min(std::strlen(name), kNameCell - 1);
        for (size_t b = 0; b < kNameCell; ++b) put(b < length ? static_cast<uint8_t>(name[b]) : 0);
    }
    return text;
}

} // namespace audio
