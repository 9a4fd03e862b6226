/*
 * Writes an AVI file in one pass: room for a fixed header is skipped, chunks are appended, and the
 * index and the header follow when the file is closed, because their counts and sizes are known
 * only then. The calls go Open, Begin, then video and audio chunks in the order they arrive, then
 * Close, which also makes the writer ready for another Open. If the estimated size passes a limit,
 * the frames go to numbered side files and the main file gets small records that point to them.
 * Failing steps answer false and leave their reason in error_.
 */
#include "media/exporters/zpi/AviWriter.h"

#include "base/ByteOrder.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/Kernel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace zpi {
namespace {

using byteorder::PutLE16;
using byteorder::PutLE32;

constexpr size_t kNameCapacity = 260;
// The index's size field is 32 bits wide: no more entries than that can describe.
constexpr uint64_t kIndexEntryLimit = 0xFFFFFFFFu / 16;
// The "movi" type field, the origin of the index offsets.
constexpr int64_t kMoviOrigin = 2044;

void PutCode(uint8_t* at, const char* code) {
    std::memcpy(at, code, 4);
}

// Divides and rounds to the nearest whole number, halves upwards, and answers 0 for a zero
// denominator. 1001000000 / 30000 is 33366.67 and gives 33367.
uint32_t Rounded(uint64_t numerator, uint64_t denominator) {
    return denominator == 0 ? 0 : uint32_t((2 * numerator + denominator) / (2 * denominator));
}

// Owns the handle and closes it when destroyed. A write that stores fewer bytes than asked counts
// as failed, and a position that cannot be read is answered as -1, which the writer tests for
// before each chunk.
class SystemOutput final : public AviOutput {
public:
    explicit SystemOutput(win32::Handle file) : file_(file) {}
    ~SystemOutput() override { win32::CloseHandle(file_); }
    bool Write(const void* data, uint32_t size) override {
        uint32_t written = 0;
        return win32::WriteFile(file_, data, size, &written, nullptr) && written == size;
    }
    int64_t Position() override {
        int64_t position = -1;
        return win32::SetFilePointerEx(file_, 0, &position, win32::kFileCurrent) ? position : -1;
    }
    bool Seek(int64_t position) override {
        return win32::SetFilePointerEx(file_, position, nullptr, win32::kFileBegin);
    }

private:
    win32::Handle file_;
};

// The main file can be read by others while it is written, and without overwrite an existing file
// makes the creation fail. Reference files are not shared and replace whatever has their name.
class SystemOutputs final : public AviOutputs {
public:
    std::unique_ptr<AviOutput> CreateMain(const std::string& name, bool overwrite) override {
        return Create(name, win32::kFileShareRead, overwrite ? win32::kCreateAlways : win32::kCreateNew);
    }
    std::unique_ptr<AviOutput> CreateReference(const std::string& name) override {
        return Create(name, 0, win32::kCreateAlways);
    }

private:
    static std::unique_ptr<AviOutput> Create(const std::string& name, uint32_t share, uint32_t disposition) {
        const win32::Handle file =
            win32::CreateFileA(name.c_str(), win32::kGenericWrite, share, nullptr, disposition, 0, nullptr);
        if (file == win32::kInvalidHandleValue) return nullptr;
        return std::make_unique<SystemOutput>(file);
    }
};

} // namespace

AviOutputs& SystemAviOutputs() {
    static SystemOutputs outputs;
    return outputs;
}

AviWriter::AviWriter(AviOutputs& outputs) : outputs_(outputs) {}

// Nothing is finished here: the index and header are written by Close alone, so an owner has to
// call it before the writer goes away.
AviWriter::~AviWriter() = default;

bool AviWriter::Fail(int error) {
    error_ = error;
    return false;
}

bool AviWriter::WriteMain(const void* data, uint32_t size) {
    return main_->Write(data, size) || Fail(kAviMainWriteFailed);
}

// Fails while an earlier file is still open. If the main file cannot be created, the writer stays
// closed and Open may be called again; if only the seek fails, the file is open and Close has to
// come first.
bool AviWriter::Open(const std::string& name, bool overwrite) {
    if (writing_ || main_) return Fail(kAviWrongState);
    if (name.empty() || name.size() >= kNameCapacity) return Fail(kAviMainCreateFailed);
    // The reference files take the main name with its extension replaced by the file number; a name
    // without one gets "." and the number. Only a "." in the file's own name starts an extension, so
    // that the reference files stay beside the main file.
    const size_t folderEnd = name.find_last_of("\\/:");
    size_t dot = name.rfind('.');
    // In "C:\my.dir\clip" the last "." is at 5 and the last "\" at 9, so the dot belongs to the
    // folder and the reference files become "C:\my.dir\clip.000" and so on.
    if (dot != std::string::npos && folderEnd != std::string::npos && dot < folderEnd)
        dot = std::string::npos;
    std::string base = dot == std::string::npos ? name + "." : name.substr(0, dot + 1);
    // WriteVideo replaces everything from here on with exactly three digits, which keeps the
    // length of the name, and so nameLength_, the same for every reference file.
    numberAt_ = base.size();
    referenceName_ = base + "000";
    if (referenceName_.size() >= kNameCapacity) return Fail(kAviMainCreateFailed);
    // The records carry the whole reference name with its NUL. That is the main name's length (plus 4
    // for an appended ".") only when the extension has three characters: counted from the main name, the
    // record of "clip.a" would end inside the file number and name no file, and that of "clip.mpeg"
    // would carry a byte past the name's end.
    nameLength_ = uint32_t(referenceName_.size() + 1);
    main_ = outputs_.CreateMain(name, overwrite);
    if (!main_) return Fail(kAviMainCreateFailed);
    writing_ = true;
    streams_ = 0;
    reference_ = false;
    referenceCounter_ = 0;
    error_ = kAviNoError;
    // Leaves the header's room free for Finish to fill. The first chunk therefore starts at 2048.
    if (!main_->Seek(kAviHeaderBytes)) return Fail(kAviMainWriteFailed);
    return true;
}

// Estimates the file as if all frames were stored in it, and fills in the zero fields of the
// caller's records on the way. No video or no frames gives 0, which Begin takes as a refusal.
int64_t AviWriter::EstimateSize(AviVideoInfo* video, AviAudioInfo* audio, bool* referenceNeeded) {
    if (referenceNeeded != nullptr) *referenceNeeded = false;
    if (video == nullptr || video->frames == 0) return 0;
    if (video->frameSize == 0) video->frameSize = video->height <= 480 ? 120000 : 144000;
    // Each frame costs 24 bytes beyond its data: 8 for the chunk header and 16 for the index
    // entry. The 2056 are the header's 2048 and the 8 that open the index. 30 frames of 120000
    // bytes give 3602776.
    int64_t size = (int64_t(video->frameSize) + 24) * video->frames + 2056;
    if (audio != nullptr && audio->channels != 0) {
        // The sound lasts as long as the pictures, rounded down: 30 frames at 30000/1001 and 44100
        // Hz make 44144 sample frames.
        if (audio->sampleFrames == 0 && video->timeScale != 0)
            audio->sampleFrames = uint32_t(uint64_t(video->frameDuration) * audio->sampleRate *
                                           video->frames / video->timeScale);
        if (audio->blockAlign == 0) audio->blockAlign = audio->channels * audio->bitsPerSample / 8;
        if (audio->chunkBytes == 0) audio->chunkBytes = audio->blockAlign;
        const int64_t bytes = int64_t(audio->blockAlign) * audio->sampleFrames;
        size += bytes;
        if (audio->chunkBytes != 0) size += 24 * (bytes / audio->chunkBytes);
    }
    if (referenceNeeded != nullptr) *referenceNeeded = size > kAviReferenceLimit;
    return size;
}

// Works on copies, so the caller's records stay as they were. It is accepted once per open file,
// since streams_ is then no longer 0; a refused call leaves streams_ alone.
bool AviWriter::Begin(const AviVideoInfo* video, const AviAudioInfo* audio) {
    if (!writing_ || streams_ != 0 || video == nullptr) return Fail(kAviWrongState);
    AviVideoInfo videoCopy = *video;
    AviAudioInfo audioCopy = audio != nullptr ? *audio : AviAudioInfo{};
    bool referenceNeeded = false;
    const bool withAudio = audioCopy.channels != 0;
    if (EstimateSize(&videoCopy, withAudio ? &audioCopy : nullptr, &referenceNeeded) == 0)
        return Fail(kAviWrongState);
    videoIndex_.Clear();
    audioIndex_.Clear();
    // Index room is reserved from the announced lengths, so that a lack of memory is reported
    // before the first chunk is written.
    const uint64_t audioChunks =
        withAudio && audioCopy.chunkBytes != 0
            ? uint64_t(audioCopy.blockAlign) * audioCopy.sampleFrames / audioCopy.chunkBytes
            : 0;
    if (videoCopy.frames > kIndexEntryLimit || audioChunks > kIndexEntryLimit ||
        !videoIndex_.Reserve(size_t(videoCopy.frames)) || !audioIndex_.Reserve(size_t(audioChunks))) {
        videoIndex_.Clear();
        audioIndex_.Clear();
        return Fail(kAviOutOfMemory);
    }
    video_ = videoCopy;
    // From here the counts mean what has been written, not what was announced. They start at 0 and
    // end up in the header, so a file closed early still states its true lengths.
    video_.frames = 0;
    audio_ = withAudio ? audioCopy : AviAudioInfo{};
    if (!withAudio) audio_.channels = audio_.sampleRate = 0;
    audio_.sampleFrames = 0;
    streams_ = withAudio ? 2 : 1;
    reference_ = referenceNeeded;
    if (reference_) {
        // R: the record's header, the name and filler up to a multiple of 4.
        record_.assign((nameLength_ + 19) & ~3u, 0);
        PutCode(record_.data(), "REF ");
        PutLE32(record_.data() + 12, nameLength_);
        referenceBytes_ = 0;
    }
    return true;
}

// Reads video_.frameSize bytes from frame. frameNumber is stored only in a reference record;
// without reference files the order of the chunks alone places the frame.
bool AviWriter::WriteVideo(const void* frame, uint32_t frameNumber) {
    if (!writing_ || streams_ == 0) return Fail(kAviWrongState);
    // Taken before the chunk header goes out, because the index points to the header and not to
    // the data.
    const int64_t position = main_->Position();
    if (position < 0) return Fail(kAviMainWriteFailed);
    uint8_t header[8];
    PutCode(header, "00db");
    PutLE32(header + 4, video_.frameSize);
    if (!reference_) {
        if (!WriteMain(header, 8) || !WriteMain(frame, video_.frameSize)) return false;
    } else {
        if (!referenceFile_) {
            // Three digits name a thousand files; another would replace the first one's frames.
            if (referenceCounter_ > 999) return Fail(kAviReferenceCreateFailed);
            char digits[8];
            std::snprintf(digits, sizeof digits, "%03u", referenceCounter_);
            referenceName_.replace(numberAt_, std::string::npos, digits);
            ++referenceCounter_;
            referenceFile_ = outputs_.CreateReference(referenceName_);
            if (!referenceFile_) return Fail(kAviReferenceCreateFailed);
            referenceBytes_ = 0;
        }
        // The frame goes to the reference file before its record goes to the main file, so no
        // record is written for a frame that failed.
        if (!referenceFile_->Write(header, 8) || !referenceFile_->Write(frame, video_.frameSize))
            return Fail(kAviReferenceWriteFailed);
        // The offset of this frame's chunk header in the reference file, which is why
        // referenceBytes_ grows only after the record is written.
        PutLE32(record_.data() + 4, uint32_t(referenceBytes_));
        PutLE32(record_.data() + 8, frameNumber);
        std::fill(record_.begin() + 16, record_.end(), uint8_t(0));
        std::memcpy(record_.data() + 16, referenceName_.c_str(), nameLength_);
        // The same chunk header now serves the main file, where the chunk holds the record instead
        // of the frame.
        PutLE32(header + 4, uint32_t(record_.size()));
        if (!WriteMain(header, 8) || !WriteMain(record_.data(), uint32_t(record_.size()))) return false;
        referenceBytes_ += int64_t(video_.frameSize) + 8;
        // The file that reaches the limit is closed and the next frame opens the next number.
        // Checked after the write, a file can pass the limit by less than one frame's chunk.
        if (referenceBytes_ >= kAviReferenceLimit) referenceFile_.reset();
    }
    if (!videoIndex_.Append(position)) return Fail(kAviOutOfMemory);
    ++video_.frames;
    return true;
}

bool AviWriter::WriteAudio(const void* samples, uint32_t firstSampleFrame, uint32_t count) {
    if (!writing_ || streams_ != 2) return Fail(kAviWrongState);
    const int64_t position = main_->Position();
    if (position < 0) return Fail(kAviMainWriteFailed);
    // Multiplied in 64 bits, so that a block too large for the chunk's 32-bit size is refused and
    // not cut short.
    const uint64_t bytes = uint64_t(count) * audio_.blockAlign;
    if (bytes > 0xFFFFFFFFu) return Fail(kAviMainWriteFailed);
    uint8_t header[8];
    PutCode(header, "01wb");
    PutLE32(header + 4, uint32_t(bytes));
    if (!WriteMain(header, 8) || !WriteMain(samples, uint32_t(bytes))) return false;
    // Finish needs the position and the count again: 44144 sample frames of 4 bytes make an index
    // entry of 176576 bytes.
    if (!audioIndex_.Append(AudioEntry{position, firstSampleFrame, count})) return Fail(kAviOutOfMemory);
    audio_.sampleFrames += count;
    return true;
}

// Can be called at any time; without an open file it only resets the state and answers true. The
// answer and error_ then tell about finishing the file, not about an earlier failed write, and the
// file is closed whatever the result.
bool AviWriter::Close() {
    bool done = true;
    if (main_) {
        referenceFile_.reset();
        error_ = kAviNoError;
        done = Finish();
        main_.reset();
    }
    videoIndex_.Clear();
    audioIndex_.Clear();
    writing_ = false;
    streams_ = 0;
    reference_ = false;
    return done;
}

bool AviWriter::Finish() {
    const int64_t indexAt = main_->Position();
    if (indexAt < 0) return Fail(kAviMainWriteFailed);
    const size_t entries = videoIndex_.Count() + audioIndex_.Count();
    std::vector<uint8_t> index(8 + 16 * entries, 0);
    PutCode(index.data(), "idx1");
    PutLE32(index.data() + 4, uint32_t(16 * entries));
    // The index describes the chunks of the main file, so with reference files it gives the
    // record's size and not the frame's.
    const uint32_t videoSize = reference_ ? uint32_t(record_.size()) : video_.frameSize;
    uint8_t* entry = index.data() + 8;
    size_t v = 0;
    size_t a = 0;
    // The two indexes merged by chunk position.
    while (v < videoIndex_.Count() || a < audioIndex_.Count()) {
        // Video is taken when the audio is used up or when its chunk lies first. Both indexes are
        // already in file order, so comparing their heads is enough.
        const bool takeVideo = a == audioIndex_.Count() ||
                               (v < videoIndex_.Count() && videoIndex_[v] <= audioIndex_[a].position);
        if (takeVideo) {
            PutCode(entry, "00db");
            PutLE32(entry + 4, 0x10);
            // Counted from the "movi" field, the first chunk at 2048 gets the offset 4.
            PutLE32(entry + 8, uint32_t(videoIndex_[v++] - kMoviOrigin));
            PutLE32(entry + 12, videoSize);
        } else {
            const AudioEntry& audio = audioIndex_[a++];
            PutCode(entry, "01wb");
            PutLE32(entry + 8, uint32_t(audio.position - kMoviOrigin));
            PutLE32(entry + 12, audio.count * audio_.blockAlign);
        }
        entry += 16;
    }
    // The end on the next multiple of 2048, with room for at least a chunk header.
    const int64_t afterIndex = indexAt + int64_t(index.size());
    // An index ending 40 bytes into a block gets 2008 bytes. One ending at 2044 would leave 4, too
    // few for the filler's own 8-byte header, and gets 2052. One ending exactly on a boundary gets
    // none.
    uint32_t padding = kAviHeaderBytes - uint32_t(afterIndex % kAviHeaderBytes);
    if (padding == kAviHeaderBytes)
        padding = 0;
    else if (padding < 8)
        padding += kAviHeaderBytes;
    if (padding != 0) {
        const size_t at = index.size();
        index.resize(at + padding, 0);
        PutCode(index.data() + at, "JUNK");
        PutLE32(index.data() + at + 4, padding - 8);
    }
    // A failed index write still leaves the header to be tried; the file is closed either way.
    bool written = WriteMain(index.data(), uint32_t(index.size()));
    uint8_t header[kAviHeaderBytes];
    // The "movi" list runs from its type field up to the index, which lies outside it, so a file
    // without chunks has a list size of 4.
    BuildHeader(header, afterIndex + padding, indexAt - kMoviOrigin);
    if (!main_->Seek(0)) return Fail(kAviMainWriteFailed);
    // The header write stands first in the condition, so it happens even when the index write
    // failed.
    written = WriteMain(header, kAviHeaderBytes) && written;
    return written;
}

// Fills a block of kAviHeaderBytes; fields not set below stay 0. Offsets and list sizes depend on
// each other: 20 + 310 and 228 + 102 both end at 330, 96 + 124 at 220, and 338 + 1698 at 2036.
// Moving a field means changing the sizes around it.
void AviWriter::BuildHeader(uint8_t* h, int64_t fileLength, int64_t moviSize) const {
    std::memset(h, 0, kAviHeaderBytes);
    const AviVideoInfo& v = video_;
    const AviAudioInfo& a = audio_;
    PutCode(h, "RIFF");
    PutLE32(h + 4, uint32_t(fileLength - 8));
    PutCode(h + 8, "AVI ");
    PutCode(h + 12, "LIST");
    PutLE32(h + 16, 310);
    PutCode(h + 20, "hdrl");
    PutCode(h + 24, "avih");
    PutLE32(h + 28, 56);
    PutLE32(h + 32, Rounded(1000000ull * v.frameDuration, v.timeScale));
    // Twice the mean bytes per second of both streams. Frames of 120000 bytes at 30000/1001 give
    // 3596404, with 176400 for 44100 Hz and 4-byte sample frames, so 7545608 is written.
    PutLE32(h + 36, 2 * (Rounded(uint64_t(v.frameSize) * v.timeScale, v.frameDuration) +
                         a.sampleRate * a.blockAlign));
    PutLE32(h + 44, 0x110);
    PutLE32(h + 48, v.frames);
    PutLE32(h + 56, streams_);
    PutLE32(h + 60, v.frameSize);
    PutLE32(h + 64, v.width);
    PutLE32(h + 68, v.height);
    PutCode(h + 88, "LIST");
    PutLE32(h + 92, 124);
    PutCode(h + 96, "strl");
    PutCode(h + 100, "strh");
    PutLE32(h + 104, 64);
    PutCode(h + 108, "vids");
    PutLE32(h + 112, v.compression);
    // The rate is given in hundredths of a frame per second: 30000/1001 becomes 2997 over 100, and
    // 25/1 becomes 2500.
    PutLE32(h + 128, 100);
    PutLE32(h + 132, Rounded(100ull * v.timeScale, v.frameDuration));
    PutLE32(h + 140, v.frames);
    PutLE32(h + 144, v.frameSize);
    PutLE32(h + 152, v.frameSize);
    PutCode(h + 172, "strf");
    PutLE32(h + 176, 40);
    PutLE32(h + 180, 40);
    PutLE32(h + 184, v.width);
    PutLE32(h + 188, v.height);
    PutLE16(h + 192, 1);
    PutLE16(h + 194, 24);
    PutLE32(h + 196, v.compression);
    PutLE32(h + 200, v.frameSize);
    // The audio stream's list, or the same bytes as filler without audio.
    PutCode(h + 220, streams_ == 2 ? "LIST" : "JUNK");
    PutLE32(h + 224, 102);
    PutCode(h + 228, "strl");
    PutCode(h + 232, "strh");
    PutLE32(h + 236, 64);
    PutCode(h + 240, "auds");
    PutLE32(h + 260, 1);
    PutLE32(h + 264, a.sampleRate);
    PutLE32(h + 272, a.sampleFrames);
    // EstimateSize sets an unset chunk size to one sample frame, which would be useless as a
    // buffer size, so 0 is written then.
    PutLE32(h + 276, a.chunkBytes > a.blockAlign ? a.chunkBytes : 0);
    PutLE32(h + 284, a.blockAlign);
    PutCode(h + 304, "strf");
    PutLE32(h + 308, 18);
    PutLE16(h + 312, 1);
    PutLE16(h + 314, a.channels);
    PutLE32(h + 316, a.sampleRate);
    PutLE32(h + 320, a.sampleRate * a.blockAlign);
    PutLE16(h + 324, a.blockAlign);
    PutLE16(h + 326, a.bitsPerSample);
    PutCode(h + 330, "JUNK");
    PutLE32(h + 334, 1698);
    PutCode(h + 2036, "LIST");
    PutLE32(h + 2040, uint32_t(moviSize));
    PutCode(h + 2044, "movi");
}

} // namespace zpi
