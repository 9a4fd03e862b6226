// The plug-in base: parameter calls, audio calls, configuration checks and the host questions.
#include "audio/framework/PluginEffect.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <strings.h>
#include <thread>

#include "audio/framework/FrameworkVariant.h"
#include "audio/framework/ParameterSet.h"
#include "audio/framework/PluginDsp.h"
#include "audio/framework/PluginEditor.h"
#include "audio/framework/SnapshotBank.h"
#include "audio/framework/VersionInfo.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/files/WinPath.h"

namespace audio {

namespace {

// The code page of the names in the program store.
constexpr uint32_t kNameCodePage = 1252;

// The copy fills the whole cell: strncpy pads a short text with zeros up to the last byte, so the
// destination must offer kParameterTextSize bytes even for an empty text. A longer text is cut,
// and the terminator is written separately because strncpy adds none when it cuts.
void CopyCell(char* destination, const char* text) {
    if (destination == nullptr) return;
    std::strncpy(destination, text, kParameterTextSize - 1);
    destination[kParameterTextSize - 1] = '\0';
}

// A decimal number at the start of text, as "%f" reads it (leading blanks and a sign allowed)
// but in every locale; false when the text holds none.
bool ReadDecimal(const char* text, float* value) {
    while (*text == ' ' || *text == '\t' || *text == '\n') ++text;
    // from_chars accepts a minus sign but no plus, so a leading plus is stepped over here.
    if (*text == '+') ++text;
    const char* end = text + std::strlen(text);
    // Reading stops at the first character that does not belong to the number, so "3.5 dB" gives
    // 3.5. A number too large for a float is reported as an error, while "inf" and "nan" are
    // accepted, which is why string2parameter tests for a finite value afterwards.
    const auto [stop, error] = std::from_chars(text, end, *value);
    return error == std::errc() && stop != text;
}

// The host speaks UTF-8; a name cell holds the Windows bytes (code page 1252) the stored programs
// were made with. A cell's name for the host: its UTF-8, cut at a whole character to the 63 bytes a
// name cell gives, and terminated.
void NameForHost(const char* cell, char* text) {
    // The zeroed array and the copy of one byte less than its size guarantee a terminator, which
    // the conversion below needs because it is given -1 as the length.
    char bytes[kProgramNameSize] = {};
    std::strncpy(bytes, cell, kProgramNameSize - 1);
    char16_t wide[kProgramNameSize] = {};
    // Code page 1252 gives one UTF-16 unit per byte, so an array of the same count is large
    // enough. A failed conversion yields an empty name.
    if (win32::MultiByteToWideChar(kNameCodePage, bytes, -1, wide, kProgramNameSize) == 0) wide[0] = u'\0';
    const std::string utf8 = win32::detail::Utf16ToUtf8(wide);
    // Letters beyond ASCII grow in UTF-8, so a name that fits its cell can exceed the limit here.
    // Forty accented letters of two bytes each make 80 bytes: the length starts at 63, byte 63 is
    // the second half of a letter, and the loop backs up to 62, leaving 31 whole letters.
    size_t length = std::min(utf8.size(), static_cast<size_t>(kProgramNameSize - 1));
    // A cut inside a character backs up to its first byte.
    while (length > 0 && length < utf8.size() && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(text, utf8.data(), length);
    text[length] = '\0';
}

// The host's UTF-8 name as the cell's Windows bytes, at most 63 of them and terminated; characters
// the code page lacks become '?'.
void NameFromHost(const char* text, char* cell) {
    const std::u16string wide = win32::detail::Utf8ToUtf16(text);
    // Only the first 63 UTF-16 units can reach the cell (each gives at most one byte of the code page),
    // and a longer text would not fit the conversion's buffer at all: the rest is cut before it, never
    // inside a surrogate pair.
    size_t units = std::min(wide.size(), static_cast<size_t>(kProgramNameSize - 1));
    // A first half of a surrogate pair at the end of the cut is dropped, since its second half
    // lies beyond the cut.
    if (units < wide.size() && units > 0 && wide[units - 1] >= 0xD800 && wide[units - 1] < 0xDC00) --units;
    char bytes[4 * kProgramNameSize] = {};
    // With an explicit length the conversion writes no terminator, and it treats a length of zero
    // as an error, so an empty name bypasses the call.
    const int32_t written =
        units == 0 ? 0
                   : win32::WideCharToMultiByte(kNameCodePage, wide.c_str(), static_cast<int32_t>(units),
                                                bytes, static_cast<int32_t>(sizeof bytes) - 1);
    // A failed conversion answers 0 and so stores an empty name; a long result is held to leave
    // room for the terminator.
    const auto length = static_cast<size_t>(std::clamp(written, 0, kProgramNameSize - 1));
    std::memcpy(cell, bytes, length);
    // Clearing the rest terminates the name and leaves nothing of a longer earlier name in the
    // cell.
    std::memset(cell + length, 0, static_cast<size_t>(kProgramNameSize) - length);
}

} // namespace

// Members are initialised in the order of their declaration, so storedParameters_ must stay
// declared before nameCellIndex_, which copies it. The stored count is raised to the host's count
// when smaller: 10 host parameters with 4 stored ones give 10, and nameCellIndex_ becomes 10 too.
CPluginEffect::CPluginEffect(vst2::HostCallback host, int32_t inputs, int32_t outputs, int32_t uniqueId,
                             int32_t vstParameters, int32_t storedParameters, int32_t programs)
    : AudioEffectX(host, programs, vstParameters), vstParameters_(vstParameters),
      storedParameters_(storedParameters < vstParameters ? vstParameters : storedParameters),
      programs_(programs), nameCellIndex_(storedParameters_), previousBlockSize_(blockSize),
      inputsInUse_(inputs), outputsInUse_(outputs), previousSampleRate_(sampleRate) {
    setNumInputs(inputs);
    setNumOutputs(outputs);
    // A negative count is taken as zero, because the cast to size_t would otherwise ask for an
    // enormous table.
    pieceInputs_.assign(static_cast<size_t>(std::max(inputs, 0)), nullptr);
    pieceOutputs_.assign(static_cast<size_t>(std::max(outputs, 0)), nullptr);
    setUniqueID(uniqueId);
    canMono();
    canProcessReplacing();
    programsAreChunks();
    curProgram = 0;
    checkVersion(menthira::isStampEqual(kExpectedMenthiraStamp), "Please check version: %s",
                 kExpectedMenthiraStamp, "Menthira");
}

// Defined here rather than in the header because the header only declares CSnapshotBank, and
// destroying its unique_ptr needs the complete type.
CPluginEffect::~CPluginEffect() = default;

// Null both when there is no editor and when the editor is of another type, so callers test the
// result before using it.
CPluginEditor* CPluginEffect::pluginEditor() const {
    return dynamic_cast<CPluginEditor*>(editor);
}

bool CPluginEffect::holdHostValue(float& value) {
    // This test must come before the clamp: NaN would pass through clamp unchanged, and infinity
    // would land on an end of the range.
    if (!std::isfinite(value)) return false;
    value = std::clamp(value, 0.0f, 1.0f);
    return true;
}

// Indices below vstParameters_ are host parameters and carry normalised values; those from there
// on are stored parameters and carry values in their own units, so they skip the hold to 0..1.
// getParameter splits the indices at the same place.
void CPluginEffect::setParameter(int32_t index, float value) {
    if (parameters_ == nullptr) return;
    float shown = value;
    if (index < vstParameters_) {
        if (!holdHostValue(value)) return;
        parameters_->setPlainValue(index, value);
        // The editor is given the value as the set now holds it, not the one the host sent.
        shown = parameters_->getNormalisedNoClear(index);
    } else {
        parameters_->setValue(index, value);
    }
    if (CPluginEditor* view = pluginEditor()) view->setParameter(index, shown);
}

float CPluginEffect::getParameter(int32_t index) {
    if (parameters_ == nullptr) return 0;
    return index < vstParameters_ ? parameters_->getNormalisedNoClear(index) : parameters_->getValue(index);
}

void CPluginEffect::setParameterAutomated(int32_t index, float value) {
    // For a parameter with fewer than five steps the host is first told the value held before the
    // change, which must therefore be read before the base call below.
    if (parameters_ != nullptr && parameters_->getSteps(index) < 5)
        callHost(vst2::audioMasterAutomate, index, 0, nullptr, parameters_->getNormalised(index));
    AudioEffectX::setParameterAutomated(index, value);
}

void CPluginEffect::runBlock(float** inputs, float** outputs, int32_t frames, bool accumulate) {
    // The in-block flag goes up before the prepared flag is read: a prepare on the other thread either
    // sees it and waits, or has already cleared the prepared flag, which this block then sees.
    inBlock_.store(true);
    // Both flags use the default sequentially consistent order, and the handshake with unprepare
    // depends on it: with release and acquire alone, each thread could write its own flag and
    // still read the old state of the other's.
    if (prepared_.load()) {
        // Read only after the prepared flag is seen, because setPrepared writes the size before
        // raising that flag.
        const int32_t piece = preparedBlock_.load();
        if (frames <= piece)
            processBlock(inputs, outputs, frames, accumulate);
        else
            processInPieces(inputs, outputs, frames, piece, accumulate);
    } else if (!accumulate) {
        writeDryInput(inputs, outputs, frames);
    }
    inBlock_.store(false);
}

void CPluginEffect::processInPieces(float** inputs, float** outputs, int32_t frames, int32_t piece,
                                    bool accumulate) {
    const auto inputCount = static_cast<size_t>(std::max(cEffect.numInputs, 0));
    const auto outputCount = static_cast<size_t>(std::max(cEffect.numOutputs, 0));
    // The tables hold the channels declared at construction; were more declared since, the call goes
    // whole rather than through a table that misses channels.
    if (inputCount > pieceInputs_.size() || outputCount > pieceOutputs_.size()) {
        processBlock(inputs, outputs, frames, accumulate);
        return;
    }
    // With 1000 frames and a piece of 256 the calls are 256, 256, 256 and 232 frames long. The
    // step is at least 1, as setPrepared records no smaller size, so the loop ends.
    for (int32_t done = 0; done < frames; done += piece) {
        const int32_t count = std::min(piece, frames - done);
        // An absent channel stays null instead of becoming a null pointer plus an offset, so the
        // block routine sees the same gaps as in an uncut call.
        for (size_t c = 0; c < inputCount; ++c)
            pieceInputs_[c] = inputs != nullptr && inputs[c] != nullptr ? inputs[c] + done : nullptr;
        for (size_t c = 0; c < outputCount; ++c)
            pieceOutputs_[c] = outputs != nullptr && outputs[c] != nullptr ? outputs[c] + done : nullptr;
        processBlock(inputs != nullptr ? pieceInputs_.data() : nullptr,
                     outputs != nullptr ? pieceOutputs_.data() : nullptr, count, accumulate);
    }
}

void CPluginEffect::writeDryInput(float** inputs, float** outputs, int32_t frames) {
    if (outputs == nullptr || frames <= 0) return;
    const int32_t channels = cEffect.numInputs;
    for (int32_t c = 0; c < cEffect.numOutputs; ++c) {
        float* out = outputs[c];
        if (out == nullptr) continue;
        // With two inputs and four outputs, outputs 0 and 1 take their own inputs, and outputs 2
        // and 3 both take input 1.
        const float* in = inputs != nullptr && channels > 0 ? inputs[std::min(c, channels - 1)] : nullptr;
        // A channel processed in place already holds its dry signal and is left alone; memmove
        // allows for buffers that partly overlap.
        if (in == nullptr)
            std::fill(out, out + frames, 0.0f);
        else if (in != out)
            std::memmove(out, in, static_cast<size_t>(frames) * sizeof(float));
    }
}

void CPluginEffect::process(float** inputs, float** outputs, int32_t frames) {
    runBlock(inputs, outputs, frames, true);
}

void CPluginEffect::processReplacing(float** inputs, float** outputs, int32_t frames) {
    runBlock(inputs, outputs, frames, false);
}

// The flag is cleared before the wait, so a block that starts later takes the dry road instead of
// prolonging it. Never call this from within a block routine: the thread would wait for a flag
// that only it can lower.
void CPluginEffect::unprepare() {
    if (!prepared_.load()) return;
    prepared_.store(false);
    while (inBlock_.load()) std::this_thread::yield();
}

void CPluginEffect::close() {}

// The live parameters are stored into the program being left before the new one is recalled, or
// edits made since the last change would be lost. An index out of range changes nothing.
void CPluginEffect::setProgram(int32_t program) {
    if (store_ == nullptr || program < 0 || program >= programs_) return;
    storeProgram(curProgram);
    recallProgram(program);
    curProgram = program;
}

void CPluginEffect::setProgramName(char* name) {
    if (store_ == nullptr || name == nullptr) return;
    NameFromHost(name, store_->name(curProgram));
}

void CPluginEffect::getProgramName(char* name) {
    if (name == nullptr) return;
    *name = '\0';
    if (store_ != nullptr) NameForHost(store_->name(curProgram), name);
}

bool CPluginEffect::getProgramNameIndexed(int32_t, int32_t index, char* text) {
    if (text == nullptr) return false;
    *text = '\0';
    if (store_ == nullptr || index < 0 || index >= programs_) return false;
    NameForHost(store_->name(index), text);
    return true;
}

// Unlike getProgramName this hands out the cell's raw Windows bytes without conversion to UTF-8.
// The answer is 0 on success and failure alike, so only the text tells them apart.
int32_t CPluginEffect::getStoredProgramName(char* text, int32_t program) {
    if (text == nullptr) return 0;
    *text = '\0';
    if (store_ == nullptr || program < 0 || program >= programs_) return 0;
    const char* cell = store_->name(program);
    std::strncpy(text, cell, kProgramNameSize - 1);
    text[kProgramNameSize - 1] = '\0';
    return 0;
}

void CPluginEffect::getParameterLabel(int32_t index, char* label) {
    const ParameterRecord* record = parameters_ != nullptr ? parameters_->record(index) : nullptr;
    CopyCell(label, record != nullptr ? record->label : "");
}

void CPluginEffect::getParameterName(int32_t index, char* text) {
    const ParameterRecord* record = parameters_ != nullptr ? parameters_->record(index) : nullptr;
    if (record == nullptr) {
        CopyCell(text, "");
        return;
    }
    // Where the row gives the host names of their own, a record defined without one still shows
    // its name rather than nothing.
    const bool localized = CurrentFrameworkVariant().localizedNames && record->localizedName[0] != '\0';
    CopyCell(text, localized ? record->localizedName : record->name);
}

// Shows the value in the parameter's own units, not the normalised one that getParameter gives the
// host.
void CPluginEffect::getParameterDisplay(int32_t index, char* text) {
    if (text == nullptr) return;
    float2string(parameters_ != nullptr ? parameters_->getValue(index) : 0.0f, text, vst2::kMaxParamStrLen);
}

void CPluginEffect::setSampleRate(float rate) {
    // The old rate is kept so that configurationChanged can notice the difference until it records
    // the new one.
    previousSampleRate_ = sampleRate;
    sampleRate = rate;
    prepare();
    if (CPluginEditor* view = pluginEditor()) view->onSampleRate(rate);
}

// Only the number is noted here, and nothing is rebuilt. An effect prepared for 512 frames and
// then told 1024 still processes a call of 1024 as two pieces of 512 until its next prepare.
void CPluginEffect::setBlockSize(int32_t size) {
    if (size == blockSize) return;
    previousBlockSize_ = blockSize;
    blockSize = size;
}

bool CPluginEffect::string2parameter(int32_t index, char* text) {
    if (text == nullptr) return true;
    // The decimal comma is replaced in the caller's own buffer, so "2,5" is read as 2.5 and the
    // text stays changed.
    for (char* c = text; *c != '\0'; ++c)
        if (*c == ',') *c = '.';
    float value = 0;
    const ParameterRecord* record = parameters_ != nullptr ? parameters_->record(index) : nullptr;
    // A text without a number, or one that reads as no finite number, changes nothing.
    if (record == nullptr || !ReadDecimal(text, &value) || !std::isfinite(value)) return true;
    // The limits are the record's own, since the typed text is in the parameter's units rather
    // than 0..1.
    if (value > record->max) value = record->max;
    if (value < record->min) value = record->min;
    parameters_->setValue(index, value);
    return true;
}

int32_t CPluginEffect::getPlugCategory() {
    return vst2::kPlugCategEffect;
}

// Only the output arrangement is read, and its channel count is used for both directions. The
// raised flag makes the next configurationChanged answer true even if the counts turn out equal;
// that check then replaces them with the connected counts.
bool CPluginEffect::setSpeakerArrangement(vst2::VstSpeakerArrangement*, vst2::VstSpeakerArrangement* output) {
    if (output == nullptr) return false;
    inputsInUse_ = output->numChannels;
    outputsInUse_ = output->numChannels;
    configurationChanged_ = true;
    return true;
}

bool CPluginEffect::getVendorString(char* text) {
    if (text != nullptr) std::strcpy(text, "Orvelle");
    return true;
}

intptr_t CPluginEffect::vendorSpecific(int32_t arg1, intptr_t arg2, void*, float opt) {
    if (wheelForwarding_ && editor != nullptr && arg1 == kWheelQueryVendor && arg2 == kWheelQueryKind)
        return editor->onWheel(opt) ? 1 : 0;
    return 0;
}

void CPluginEffect::processBlock(float**, float**, int32_t, bool) {}

// Empty bodies let an effect override just the hooks it needs: prepareDsp calls createDsp, while
// processThroughDsp and completePrepare call beforeProcess.
void CPluginEffect::createDsp(int32_t, int32_t, int32_t) {}
void CPluginEffect::beforeProcess() {}
void CPluginEffect::afterProcess() {}

void CPluginEffect::reservedHook(int32_t, int32_t, int32_t) {}

bool CPluginEffect::isHostWaveLab() {
    // One byte beyond the host's limit, zeroed at the start and terminated again after the call,
    // keeps the comparison within the array. A host that writes nothing leaves an empty text,
    // which does not match.
    char product[vst2::kMaxProductStrLen + 1] = {};
    getHostProductString(product);
    product[vst2::kMaxProductStrLen] = '\0';
    return strncasecmp(product, "WaveLab", 7) == 0;
}

int32_t CPluginEffect::onSnapshotKey(vst2::VstKeyCode& key) {
    return snapshotsEnabled_ && snapshots_ != nullptr ? snapshots_->onKey(key) : 0;
}

// Answers the highest connected input plus one, not how many are connected: with inputs 0 and 3
// connected out of four, the result is 4. A single declared input counts as connected without
// asking.
int32_t CPluginEffect::getNumConnectedInputs() {
    const int32_t declared = cEffect.numInputs;
    if (declared == 1) return 1;
    for (int32_t input = declared; input > 0; --input)
        if (isInputConnected(input - 1)) return input;
    return 0;
}

int32_t CPluginEffect::getNumConnectedOutputs() {
    const int32_t declared = cEffect.numOutputs;
    if (declared == 1) return 1;
    for (int32_t output = declared; output > 0; --output)
        if (isOutputConnected(output - 1)) return output;
    return 0;
}

// A true answer also records the present state, so it uses up the change: a second call right
// after it answers false if the effect is prepared and nothing moved. While unprepared it answers
// true each time.
bool CPluginEffect::configurationChanged() {
    const int32_t inputs = getNumConnectedInputs();
    const int32_t outputs = getNumConnectedOutputs();
    if (prepared_.load() && inputs == inputsInUse_ && outputs == outputsInUse_ && !configurationChanged_ &&
        sampleRate == previousSampleRate_ && blockSize == previousBlockSize_)
        return false;
    inputsInUse_ = inputs;
    outputsInUse_ = outputs;
    previousSampleRate_ = sampleRate;
    previousBlockSize_ = blockSize;
    configurationChanged_ = false;
    return true;
}

// The caller's four bytes stay reversed, so a second call restores them. The result is copied out
// with memcpy because the address need not be aligned for a float.
float CPluginEffect::swapFloat(void* value) {
    auto* bytes = static_cast<uint8_t*>(value);
    std::swap(bytes[0], bytes[3]);
    std::swap(bytes[1], bytes[2]);
    float result = 0;
    std::memcpy(&result, bytes, 4);
    return result;
}

// The count is in bytes, not words: 8 reverses two words, while 6 leaves the data untouched.
void CPluginEffect::swapBlock(void* data, int32_t count) {
    if (data == nullptr || count <= 0 || count % 4 != 0) return;
    auto* bytes = static_cast<uint8_t*>(data);
    for (int32_t at = 0; at < count; at += 4) {
        std::swap(bytes[at], bytes[at + 3]);
        std::swap(bytes[at + 1], bytes[at + 2]);
    }
}

void CPluginEffect::processThroughDsp(CPluginDsp* dsp, float** inputs, float** outputs, int32_t frames,
                                      bool accumulate) {
    if (frames <= 0 || dsp == nullptr) return;
    beforeProcess();
    setInBlock(true);
    dsp->process(inputs, outputs, frames, accumulate);
    afterProcess();
    setInBlock(false);
}

int32_t CPluginEffect::completePrepare(CPluginDsp* dsp) {
    if (dsp != nullptr) {
        setInitialDelay(dsp->getLatency());
        // The parameters reach the DSP before the prepared flag goes up, because from then on the
        // audio thread may enter the block routine.
        beforeProcess();
        setPrepared(true);
    }
    if (parameters_ != nullptr) parameters_->markAllTracked();
    // The answer is read from the flag, which a null DSP leaves as it was; prepareDsp has already
    // cleared it through unprepare, so a failed build there gives 0.
    return isPrepared() ? 1 : 0;
}

} // namespace audio
