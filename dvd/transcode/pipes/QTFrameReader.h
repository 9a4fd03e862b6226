// The frame reader for QuickTime movies: renders the movie frame by frame at the reader's frame rate
// into an offscreen 24-bit buffer and delivers each frame as a 24-bit pixmap.
#pragma once

#include <cstdint>

#include "dvd/transcode/pipes/FrameReader.h"
#include "outside/quicktime/Movies.h"

namespace TesmarPipes {

// Failures of the movie toolbox are 'OSer' errors with its own codes; a movie without display region
// or a buffer that cannot be made is engine error 1; the base's time checks apply.
class QTFrameReaderFilterSync : public FrameReaderFilterSyncBase {
public:
    QTFrameReaderFilterSync();
    // Closes a movie still open.
    ~QTFrameReaderFilterSync() override;

    void Open(const FileSpec& spec) override;
    // Closes a movie already open, then opens the path's movie and reads its sizes, times and name.
    void Load() override;
    // Disposes an open movie and closes its file; sets stopped.
    void Close() override;
    // At the selected end: rewinds with loop set, else stops.
    void Pump() override;
    WinPIPixmap* GetNextFrame() override;
    // 1 unless stopped.
    int32_t FramesReady() override;
    // Makes the picture buffer, rewinds to the selected start, numbers frames from 0.
    void Start() override;
    // Releases the picture buffer when not stopped; sets stopped.
    void Stop() override;
    // Nothing once stopped; else frames while the current time is before the selected end.
    int64_t Process(OpenTickler progress, int64_t count) override;

    void ReadMovieInfo();
    void EndOfRange();
    void SeekToCurrent();
    void Rewind();

    qt::Movie movie = nullptr;
    bool movieOpen = false;
    int16_t movieFile = 0;
    int32_t timeScale = 0;
    int32_t duration = 0;
    qt::GWorldPtr pictureBuffer = nullptr;
    double currentTime = 0.0;
    int32_t nextFrameNumber = 0;
    bool flip = true;

protected:
    bool MoreToDeliver() override;
    int64_t DeliveryPosition() override;

private:
    void CloseMovie();
    void ReleaseBuffer();
};

} // namespace TesmarPipes
