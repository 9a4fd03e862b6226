// The parameter model of the audio effects: one record per parameter with plain and normalised
// values, steps, change marks and, for byte-block parameters, one owned block each.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace audio {

// Parameter styles.
inline constexpr int32_t kStyleNone = -1;
inline constexpr int32_t kStyleAutomatable = 0;
inline constexpr int32_t kStyleExternal = 1;
inline constexpr int32_t kStyleOther = 2;

inline constexpr int32_t kParameterTextSize = 64;

struct ParameterRecord {
    int32_t index = -1;
    float value = 0;
    float min = 0;
    float max = 1;
    float step = 0.1f;
    char name[kParameterTextSize] = {};
    // The name the host is shown where the framework row says so; name stays the key by which the
    // skin's controls find the parameter.
    char localizedName[kParameterTextSize] = {};
    char label[kParameterTextSize] = {};
    int32_t style = kStyleNone;
    int32_t tracked = 1;
    int32_t size = 4; // bytes of the value; any size but 4 makes a byte-block parameter
    int32_t tracks = 0;
    float defaultValue = 0;
    int32_t changeMark = 1;
    float scale = 1;   // 1 / (max - min)
    float steps = 100; // (max - min) / step, 0 for a continuous parameter
    int32_t controlIndex = -1;
};

// Copies text into a record's text field, cut to the field and terminated.
void CopyParameterText(char (&field)[kParameterTextSize], const char* text);

// The parameters of one effect. Indices at or above the count (and below 0) are ignored, and reads
// of them answer 0. Values and change marks are written by the host's interface thread and read by
// its audio thread without a lock: each is one 32-bit word, accessed atomically, as are the editor's
// and the program recall's counts and the editor's request mark. Byte blocks are
// copied in and out without any hand-over between the two threads.
class CParameterSet {
public:
    explicit CParameterSet(int32_t count);
    virtual ~CParameterSet();
    CParameterSet(const CParameterSet&) = delete;
    CParameterSet& operator=(const CParameterSet&) = delete;

    // Plain values; a tracked parameter's change mark is set by the writes and cleared by the
    // reads that say so.
    virtual void setValue(int32_t index, float value);
    virtual float getValueAndClear(int32_t index);
    // getValueAndClear held to the record: no number gives the default, and the value lies in the
    // record's range whatever a chunk or a host wrote.
    float getValueInRangeAndClear(int32_t index);
    virtual float getValue(int32_t index);
    // Normalised values (0 to 1): setPlainValue lands a stepped parameter on a step.
    virtual void setPlainValue(int32_t index, float normalised);
    virtual float getNormalised(int32_t index);
    virtual float getNormalisedNoClear(int32_t index);
    // Byte blocks: length bytes (the record's size when 0) at offset; bytes beyond the block are
    // not copied. getBlob answers the bytes copied.
    virtual void setBlob(int32_t index, const void* source, int32_t length, int32_t offset);
    virtual void getBlobAndClear(int32_t index, void* destination, int32_t length, int32_t offset);
    virtual int32_t getBlob(int32_t index, void* destination, int32_t length, int32_t offset);
    virtual void markChanged(int32_t index);
    virtual void clearChanged(int32_t index);
    // label, name and localizedName: texts of up to 63 characters.
    virtual void defineParameter(int32_t index, float value, float min, float max, float step,
                                 const char* label, const char* name, const char* localizedName,
                                 int32_t style, int32_t tracked, int32_t size);
    // The same with no localized name of its own.
    void defineParameter(int32_t index, float value, float min, float max, float step, const char* label,
                         const char* name, int32_t style, int32_t tracked, int32_t size) {
        defineParameter(index, value, min, max, step, label, name, "", style, tracked, size);
    }
    // Puts the record at its own index (a record with an index outside the set is ignored).
    virtual void defineRecord(const ParameterRecord& record);

    bool isChanged(int32_t index) const;
    bool isBlob(int32_t index) const;
    int32_t getSize(int32_t index) const;
    float getSteps(int32_t index) const;
    int32_t getTracks(int32_t index) const;
    int32_t getStyle(int32_t index) const;
    float getNormalisedDefault(int32_t index) const;
    void setControlIndex(int32_t index, int32_t control);
    void setTracked(int32_t index, bool tracked);
    void clearAllChanged();
    void markAllTracked();
    float toPlain(int32_t index, float normalised) const;
    float toNormalised(int32_t index, float plain) const;
    // Takes n records (those at or above the count are ignored); keepValues keeps every present
    // value and byte block while the limits, names and labels are taken.
    void loadRecords(const ParameterRecord* records, int32_t n, bool keepValues);

    int32_t count() const { return count_; }
    int32_t changedCount() const;
    // The record at index; null outside the set.
    const ParameterRecord* record(int32_t index) const;

    // Set by the editor at the end of each idle pass.
    bool editorRefreshed() const { return editorRefreshed_; }
    void setEditorRefreshed(bool state) { editorRefreshed_ = state; }
    // Raised by the editor while its idle pass copies values into the controls.
    int16_t editorUpdateDepth() const { return editorUpdateDepth_; }
    void raiseEditorUpdateDepth() { ++editorUpdateDepth_; }
    void lowerEditorUpdateDepth();
    // Raised for the length of a program recall; never below 0.
    int16_t recallDepth() const { return recallDepth_; }
    void raiseRecallDepth() { ++recallDepth_; }
    void lowerRecallDepth();

private:
    bool valid(int32_t index) const { return index >= 0 && index < count_; }
    // The block of a byte-block parameter and its size; null when it has none.
    uint8_t* block(int32_t index, int32_t* size) const;

    std::vector<std::vector<uint8_t>> blocks_;
    int32_t count_;
    int32_t changedCount_ = 0;
    // Written by the interface thread, read by the audio thread.
    std::atomic<bool> editorRefreshed_{true};
    std::atomic<int16_t> editorUpdateDepth_{0};
    std::atomic<int16_t> recallDepth_{0};
    std::vector<ParameterRecord> records_;
};

// One factory program: its name and its plain values in parameter order.
struct FactoryProgramRow {
    const char* name;
    const float* values;
};

// The factory bank text the effects hand to the base: per program its parameterCount values as
// big-endian normalised floats, then the 64-byte name cell; every byte as two hexadecimal digits.
std::string FactoryBankHex(const CParameterSet& parameters, int32_t parameterCount,
                           const FactoryProgramRow* programs, int32_t programCount);
// The same kept in store, with its length and terminator; null and 0 without a parameter set.
const char* FactoryBankText(const CParameterSet* parameters, int32_t parameterCount,
                            const FactoryProgramRow* programs, int32_t programCount, std::string* store,
                            int32_t* lengthWithTerminator);

} // namespace audio
