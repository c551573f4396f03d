/*
 * Names, makes and reads the cache files that spare a song from being decoded again. A file name
 * is a hash of the song's path, size and modification time, so a changed song leads to another
 * name. The make functions pack sample extremes into bytes, measure loudness and write through
 * temporary files; the file readers check counts against the file and fill their output just on
 * success. Writers and those checks have to change together. The cache root is shared between
 * threads behind a mutex.
 */
#include "media/player/WaveCache.h"

#include "platform/RegularFile.h"
#include "platform/TextFiles.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace
{
std::mutex& rootLock()
{
    static std::mutex m;
    return m;
}

juce::File& rootFolder()
{
    static juce::File folder;
    return folder;
}

constexpr int64_t waveHeaderBytes = 28, previewHeaderBytes = 32;
constexpr int readPieceFrames = 65536;

// Two bytes for each 64-frame block, a partly filled last one included: 65 frames give (65 + 63) /
// 64 = 2 blocks, so 4 bytes, and 0 frames give 0. makeFullCache has to produce exactly this many.
int64_t waveBytesFor (int64_t frames)
{
    return 2 * ((frames + PlayerLib::framesPerWaveBlock - 1) / PlayerLib::framesPerWaveBlock);
}

// Reads count bytes into a vector only after checking that the file holds them, so a damaged count never
// sizes an allocation.
bool readPeakBytes (juce::InputStream& in, int64_t count, std::vector<int8_t>& out)
{
    if (count < 0 || count > in.getTotalLength() - in.getPosition())
        return false;
    std::vector<int8_t> bytes ((size_t) count);
    if (count > 0 && in.read (bytes.data(), (int) count) != (int) count)
        return false;
    out = std::move (bytes);
    return true;
}

bool readInt64 (juce::InputStream& in, int64_t& v)
{
    char b[8];
    if (in.read (b, 8) != 8)
        return false;
    v = (int64_t) juce::ByteOrder::littleEndianInt64 (b);
    return true;
}

bool readDouble (juce::InputStream& in, double& v)
{
    int64_t bits = 0;
    if (! readInt64 (in, bits))
        return false;
    std::memcpy (&v, &bits, sizeof v);
    return true;
}

bool readTag (juce::InputStream& in, juce::uint32 expected)
{
    char b[4];
    return in.read (b, 4) == 4 && juce::ByteOrder::littleEndianInt (b) == expected;
}

void writeDouble (juce::OutputStream& out, double v)
{
    int64_t bits = 0;
    std::memcpy (&bits, &v, sizeof v);
    out.writeInt64 (bits);
}

// Writes through a temporary file; moved over the target only when everything was written.
template <typename Fill>
bool writeAtomically (const juce::File& target, Fill&& fill, bool moveNow, std::unique_ptr<juce::TemporaryFile>& temp)
{
    // Workers making their first files at once race to create the folder; losing that race is no failure.
    const auto folder = target.getParentDirectory();
    if (! folder.createDirectory() && ! folder.isDirectory())
        return false;
    // The caller owns the temporary file, because juce::TemporaryFile deletes its file when
    // destroyed. With moveNow false it must be kept alive until the caller has moved it.
    temp = std::make_unique<juce::TemporaryFile> (target);
    {
        juce::FileOutputStream out (temp->getFile(), 16384);
        if (! out.openedOk() || ! fill (out))
            return false;
        // Up to 16384 bytes may still sit in the stream's buffer, so a full disk can first show up
        // here; hence the status is asked afterwards.
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return ! moveNow || platform::renameOver (temp->getFile(), target);
}

double levelOf (double meanSquare)
{
    return 10.0 * std::log10 (meanSquare) - 0.691;
}

// Low and high bytes of frames [from, from + n) of one or two channels.
void appendColumn (std::vector<int8_t>& out, const float* left, const float* right, int from, int n)
{
    // Both extremes start at zero, so a column reaches the zero line even when its samples lie on
    // one side: 0.2 to 0.5 gives the bytes 0 and 64. A NaN loses both comparisons and is passed
    // over.
    float lo = 0.0f, hi = 0.0f;
    for (int i = from; i < from + n; ++i)
    {
        lo = std::min (lo, left[i]);
        hi = std::max (hi, left[i]);
        if (right != nullptr)
        {
            lo = std::min (lo, right[i]);
            hi = std::max (hi, right[i]);
        }
    }
    out.push_back (PlayerLib::waveByte (lo));
    out.push_back (PlayerLib::waveByte (hi));
}
} // namespace

juce::File PlayerLib::cacheRoot()
{
    std::lock_guard<std::mutex> l (rootLock());
    return rootFolder();
}

void PlayerLib::setCacheRoot (const juce::File& playerFolder)
{
    std::lock_guard<std::mutex> l (rootLock());
    rootFolder() = playerFolder;
}

juce::uint64 PlayerLib::cacheHash (const juce::String& text)
{
    // The framework's 64-bit string hash (101 * hash + code point), which names the cache files.
    return (juce::uint64) text.hashCode64();
}

// A new size or time changes the key, so an outdated cache file is no longer found; nothing here
// deletes it. Moving the song has the same effect, as the path is part of the key.
juce::String PlayerLib::cacheKeyFor (const juce::File& song)
{
    int64_t size = 0, modified = 0;
    if (song.existsAsFile())
    {
        size = song.getSize();
        modified = song.getLastModificationTime().toMilliseconds();
    }
    return song.getFullPathName() + "|" + juce::String (size) + "|" + juce::String (modified);
}

// The song is examined on each call, so two calls give different names if it changed in between.
// That is why makeFullCache takes the name once and derives its loudness file from it.
juce::File PlayerLib::cacheFileFor (const juce::String& songPath)
{
    const juce::File song (songPath);
    auto root = cacheRoot();
    if (root == juce::File())
        root = song.getParentDirectory();
    const auto name = juce::String::toHexString ((juce::int64) cacheHash (cacheKeyFor (song)));
    return root.getChildFile (".waveforms").getChildFile (name + ".zantuwave");
}

juce::File PlayerLib::loudnessFileFor (const juce::String& songPath)
{
    return cacheFileFor (songPath).withFileExtension ("zxlu");
}

juce::File PlayerLib::previewFileFor (const juce::String& songPath)
{
    return cacheFileFor (songPath).withFileExtension ("zxwc");
}

int8_t PlayerLib::waveByte (float x)
{
    // Tested first, because a NaN has no integer to become. Otherwise 0.5 gives 63.5, rounded to
    // 64, and 1.5 gives 190.5, clamped to 127.
    if (! std::isfinite (x))
        return 0;
    return (int8_t) std::clamp (std::nearbyint ((double) x * 127.0), -127.0, 127.0);
}

bool PlayerLib::readWaveFile (const juce::File& file, WaveData& out)
{
    const auto stream = platform::openRegularFileStream (file);
    if (stream == nullptr)
        return false;
    auto& in = *stream;
    if (in.getTotalLength() < waveHeaderBytes || ! readTag (in, waveTag))
        return false;
    WaveData d;
    int64_t n = 0;
    if (! readDouble (in, d.rate) || ! readInt64 (in, d.frames) || ! readInt64 (in, n))
        return false;
    // The limit on frames keeps the sum and the doubling in waveBytesFor from overflowing, so it
    // stands before that call. The stored count must match the frames, or columns would not line
    // up with time.
    if (! std::isfinite (d.rate) || d.rate < 0.0 || d.frames < 0 || d.frames > (int64_t) 1 << 50
        || n != waveBytesFor (d.frames) || ! readPeakBytes (in, n, d.peaks))
        return false;
    d.framesPerPair = framesPerWaveBlock;
    d.preview = false;
    out = std::move (d);
    return true;
}

bool PlayerLib::readPreviewFile (const juce::File& file, WaveData& out)
{
    const auto stream = platform::openRegularFileStream (file);
    if (stream == nullptr)
        return false;
    auto& in = *stream;
    if (in.getTotalLength() < previewHeaderBytes || ! readTag (in, previewTag))
        return false;
    WaveData d;
    char b[4];
    if (in.read (b, 4) != 4)
        return false;
    // A damaged value can be zero or negative, so the test against framesPerWaveBlock has to stay
    // ahead of the division below. 12,000,000 frames at 20,000 per column must come with 2 * 600 =
    // 1200 bytes.
    const int perColumn = juce::ByteOrder::littleEndianInt (b);
    int64_t n = 0;
    if (! readDouble (in, d.rate) || ! readInt64 (in, d.frames) || ! readInt64 (in, n))
        return false;
    // As the preview is written: a column of at least one block, two bytes a column.
    if (! std::isfinite (d.rate) || d.rate < 0.0 || d.frames < 0 || d.frames > ((int64_t) 1 << 50) || perColumn < framesPerWaveBlock
        || n != 2 * ((d.frames + perColumn - 1) / perColumn) || ! readPeakBytes (in, n, d.peaks))
        return false;
    d.framesPerPair = perColumn;
    d.preview = true;
    out = std::move (d);
    return true;
}

bool PlayerLib::readLoudnessFile (const juce::File& file, Loudness& out)
{
    const auto stream = platform::openRegularFileStream (file);
    if (stream == nullptr)
        return false;
    auto& in = *stream;
    Loudness l;
    if (! readTag (in, loudnessTag) || ! readDouble (in, l.lufs) || ! readDouble (in, l.peakDb))
        return false;
    if (! std::isfinite (l.lufs) || ! std::isfinite (l.peakDb))
        return false;
    out = l;
    return true;
}

bool PlayerLib::readCachedWaveform (const juce::String& songPath, WaveData& out)
{
    return readWaveFile (cacheFileFor (songPath), out) || readPreviewFile (previewFileFor (songPath), out);
}

// A missing or unusable file is not remembered, so a later call finds it once a worker has made
// it. A value that was read stays, even if the song changes, until its entry is removed.
bool PlayerLib::readLoudness (LoudnessMemo& memo, const juce::String& songPath, Loudness& out)
{
    auto found = memo.find (songPath);
    if (found == memo.end())
    {
        Loudness l;
        if (! readLoudnessFile (loudnessFileFor (songPath), l))
            return false;
        found = memo.emplace (songPath, l).first;
    }
    out = found->second;
    // out is filled even when the answer is false: a silent song is stored with -100 and kept in
    // the memo like others.
    return out.lufs > -99.0;
}

PlayerLib::LoudnessMeter::LoudnessMeter (double rateHz)
{
    const double rate = rateHz > 0.0 && std::isfinite (rateHz) ? rateHz : 48000.0;
    // The K-weighting of BS.1770: a high shelf, then a high pass, by the bilinear transform. Both corners
    // stay below 0.45 of the rate, where the transform is still well behaved.
    const auto tanOf = [rate] (double f0)
    { return std::tan (juce::MathConstants<double>::pi * std::min (f0, 0.45 * rate) / rate); };

    Biquad shelf, highPass;
    {
        // The shelf has gain 1 at low frequencies and vh, about 1.585 or +4 dB, at high ones. At a
        // rate of 3000 Hz the cap lowers its corner to 1350 Hz.
        const double k = tanOf (1681.974450955533), q = 0.7071752369554196;
        const double vh = 1.5848647011308556, vb = 1.2587209302325617;
        const double a0 = 1.0 + k / q + k * k;
        shelf.b0 = (vh + vb * k / q + k * k) / a0;
        shelf.b1 = 2.0 * (k * k - vh) / a0;
        shelf.b2 = (vh - vb * k / q + k * k) / a0;
        shelf.a1 = 2.0 * (k * k - 1.0) / a0;
        shelf.a2 = (1.0 - k / q + k * k) / a0;
    }
    {
        const double k = tanOf (38.13547087602444), q = 0.5003270373238773;
        const double a0 = 1.0 + k / q + k * k;
        // Not divided by a0, unlike the shelf's weights; this is the form BS.1770 uses, and the
        // -0.691 in levelOf goes with it. The weights sum to 0, so a constant offset dies away.
        highPass.b0 = 1.0;
        highPass.b1 = -2.0;
        highPass.b2 = 1.0;
        highPass.a1 = 2.0 * (k * k - 1.0) / a0;
        highPass.a2 = (1.0 - k / q + k * k) / a0;
    }
    for (auto& c : channels)
    {
        c.shelf = shelf;
        c.highPass = highPass;
    }
    subBlockFrames = std::max (1, (int) std::lround (0.1 * rate));
}

// Shifts x into the channel's last four samples and evaluates a cubic between p1 and p2 at the
// quarter points. Samples 0, 1, 1, 0 give 1 + 0.5 * 0.5 - 0.5 * 0.25 = 1.125 at the midpoint,
// above each of them. Both channels raise the same peak.
void PlayerLib::LoudnessMeter::peakOf (Channel& c, float x)
{
    const float p0 = c.p0, p1 = c.p1, p2 = c.p2;
    c.p0 = p1;
    c.p1 = p2;
    c.p2 = x;
    // The cubic through four samples stays within 1.25 times the largest of them (the sum of
    // its weights' magnitudes at the midpoint), so where that cannot pass the peak so far
    // there is nothing to interpolate: most samples of a song, once its loud part was met.
    const float bound = std::max (std::max (std::abs (p0), std::abs (p1)), std::max (std::abs (p2), std::abs (x)));
    if (bound * 1.25f <= peak)
        return;
    const float c1 = 0.5f * (p2 - p0);
    const float c2 = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * x;
    const float c3 = 0.5f * (x - p0) + 1.5f * (p1 - p2);
    // x counts at once as a plain sample, though the stretch leading to it is interpolated one
    // call later, so a song's last sample is included.
    float m = std::abs (x);
    for (const float t : { 0.25f, 0.5f, 0.75f })
        m = std::max (m, std::abs (((c3 * t + c2) * t + c1) * t + p1));
    if (m > peak)
        peak = m;
}

void PlayerLib::LoudnessMeter::process (const float* left, const float* right, int n)
{
    for (int i = 0; i < n; ++i)
    {
        // A NaN or infinity would stay in the filters' feedback and spoil all later blocks, so it
        // counts as silence.
        const float l = std::isfinite (left[i]) ? left[i] : 0.0f;
        const double kl = channels[0].highPass.run (channels[0].shelf.run (l));
        subBlockSum += kl * kl;
        peakOf (channels[0], l);
        if (right != nullptr)
        {
            const float r = std::isfinite (right[i]) ? right[i] : 0.0f;
            const double kr = channels[1].highPass.run (channels[1].shelf.run (r));
            // Channel powers are added, not averaged: the same signal on both sides measures about
            // 3 dB louder than on one.
            subBlockSum += kr * kr;
            peakOf (channels[1], r);
        }
        if (++subBlockFill == subBlockFrames)
        {
            // The ring keeps the last four 100 ms powers. From the fourth on, each new one
            // completes a 400 ms block overlapping the previous one by 300 ms, so one second gives
            // 7 blocks. An unfinished 100 ms at the end is left out, and under 400 ms there is no
            // block.
            ring[subBlocksDone % 4] = subBlockSum / subBlockFrames;
            subBlockSum = 0.0;
            subBlockFill = 0;
            if (++subBlocksDone >= 4)
                blockPowers.push_back ((ring[0] + ring[1] + ring[2] + ring[3]) / 4.0);
        }
    }
}

// The first pass averages the blocks above -70 and sets a gate 10 dB below that; the second
// averages what passes both gates. Powers 0.1 and 0.001 (levels -10.69 and -30.69) have the mean
// 0.0505, level -13.66, so the gate is -23.66, the quiet block drops out and the result is -10.69.
// Powers are averaged, not decibels.
double PlayerLib::LoudnessMeter::integratedLufs() const
{
    double sum = 0.0;
    int count = 0;
    for (const double z : blockPowers)
        if (z > 1e-12 && levelOf (z) > -70.0)
        {
            sum += z;
            ++count;
        }
    if (count == 0)
        return silentDb;
    const double mean = sum / count;
    const double relativeGate = mean > 1e-12 ? levelOf (mean) - 10.0 : -110.0;
    sum = 0.0;
    count = 0;
    for (const double z : blockPowers)
    {
        const double level = z > 1e-12 ? levelOf (z) : silentDb;
        if (level > relativeGate && level > -70.0)
        {
            sum += z;
            ++count;
        }
    }
    if (count == 0 || sum / count <= 1e-12)
        return silentDb;
    return levelOf (sum / count);
}

double PlayerLib::LoudnessMeter::peakDb() const
{
    // The logarithm of zero is minus infinity, which readLoudnessFile would reject as not finite,
    // so silence gets a finite value.
    if (peak <= 0.0f)
        return silentDb;
    return std::max (silentDb, 20.0 * std::log10 ((double) peak));
}

bool PlayerLib::makeFullCache (juce::AudioFormatReader& reader, const juce::String& songPath, const ExitCheck& shouldExit)
{
    const int64_t frames = reader.lengthInSamples;
    if (frames < 1 || reader.numChannels < 1)
        return false;
    const double rate = reader.sampleRate > 0.0 && std::isfinite (reader.sampleRate) ? reader.sampleRate : 48000.0;
    const bool stereo = reader.numChannels >= 2;

    LoudnessMeter meter (rate);
    std::vector<int8_t> peaks;
    peaks.reserve ((size_t) std::min<int64_t> (frames / 32 + 2, (int64_t) 1 << 31));
    juce::AudioBuffer<float> buffer (2, readPieceFrames);
    // The piece size is a multiple of 64, so just the last piece can end in a short block. 100,000
    // frames give 1024 + 539 = 1563 columns, as waveBytesFor counts; an uneven piece size would
    // add columns and readWaveFile would refuse the file.
    for (int64_t at = 0; at < frames; at += readPieceFrames)
    {
        if (shouldExit && shouldExit())
            return false;
        const int n = (int) std::min<int64_t> (readPieceFrames, frames - at);
        buffer.clear();
        if (! reader.read (buffer.getArrayOfWritePointers(), stereo ? 2 : 1, at, n))
            return false;
        const float* left = buffer.getReadPointer (0);
        const float* right = stereo ? buffer.getReadPointer (1) : nullptr;
        meter.process (left, right, n);
        for (int b = 0; b < n; b += framesPerWaveBlock)
            appendColumn (peaks, left, right, b, std::min (framesPerWaveBlock, n - b));
    }

    // The waveform is written first but keeps its temporary name until the loudness file is in
    // place, so a newly appearing main file already has its loudness beside it. On an early return
    // waveTemp deletes the unfinished file.
    const auto waveFile = cacheFileFor (songPath);
    std::unique_ptr<juce::TemporaryFile> waveTemp, loudTemp;
    const bool waveWritten = writeAtomically (
        waveFile, [&] (juce::OutputStream& out)
        {
            out.writeInt ((int) waveTag);
            writeDouble (out, reader.sampleRate);
            out.writeInt64 (frames);
            out.writeInt64 ((int64_t) peaks.size());
            return out.write (peaks.data(), peaks.size()); },
        false, waveTemp);
    if (! waveWritten || (shouldExit && shouldExit()))
        return false;
    const double lufs = meter.integratedLufs(), peakDb = meter.peakDb();
    const bool loudWritten = writeAtomically (
        waveFile.withFileExtension ("zxlu"), [&] (juce::OutputStream& out)
        {
            out.writeInt ((int) loudnessTag);
            writeDouble (out, lufs);
            writeDouble (out, peakDb);
            return true; },
        true, loudTemp);
    return loudWritten && platform::renameOver (waveTemp->getFile(), waveFile);
}

// One column for two seconds, held within 600 to 2000: 250 s gets 600, an hour 1800. Rounding the
// width up makes the columns cover the whole song. The minimum of 64 can leave fewer columns than
// asked: 240 s at 100 Hz would need 40 frames each, gets 64 and ends with 375.
PlayerLib::PreviewShape PlayerLib::previewShapeFor (int64_t frames, double rateHz)
{
    PreviewShape s;
    if (frames < 1 || ! (rateHz > 0.0) || ! std::isfinite (rateHz))
        return s;
    const double seconds = (double) frames / rateHz;
    if (seconds < previewMinSeconds)
        return s;
    s.columns = (int) std::clamp (std::floor (seconds / 2.0), (double) previewMinColumns, (double) previewMaxColumns);
    const int64_t perColumn = (frames + s.columns - 1) / s.columns;
    s.framesPerColumn = (int) std::clamp<int64_t> (perColumn, framesPerWaveBlock, std::numeric_limits<int>::max());
    return s;
}

bool PlayerLib::makePreviewCache (juce::AudioFormatReader& reader, const juce::String& songPath, const ExitCheck& shouldExit)
{
    const int64_t frames = reader.lengthInSamples;
    const auto shape = previewShapeFor (frames, reader.sampleRate);
    if (shape.columns == 0 || reader.numChannels < 1)
        return false;
    const bool stereo = reader.numChannels >= 2;
    juce::AudioBuffer<float> buffer (2, previewMaxReadFrames);
    std::vector<int8_t> peaks;
    peaks.reserve ((size_t) shape.columns * 2 + 2);
    // Steps by whole columns but reads just the start of each: a four-hour song at 48000 Hz costs
    // 2000 reads of 2048 frames, out of 345,600 per column. A loud moment later in a column does
    // not show.
    for (int64_t p = 0; p < frames; p += shape.framesPerColumn)
    {
        if (shouldExit && shouldExit())
            return false;
        const int n = (int) std::min<int64_t> ({ frames - p, (int64_t) shape.framesPerColumn, (int64_t) previewMaxReadFrames });
        buffer.clear();
        if (! reader.read (buffer.getArrayOfWritePointers(), stereo ? 2 : 1, p, n))
            return false;
        appendColumn (peaks, buffer.getReadPointer (0), stereo ? buffer.getReadPointer (1) : nullptr, 0, n);
    }
    std::unique_ptr<juce::TemporaryFile> temp;
    return writeAtomically (
        previewFileFor (songPath), [&] (juce::OutputStream& out)
        {
            out.writeInt ((int) previewTag);
            out.writeInt (shape.framesPerColumn);
            writeDouble (out, reader.sampleRate);
            out.writeInt64 (frames);
            out.writeInt64 ((int64_t) peaks.size());
            return out.write (peaks.data(), peaks.size()); },
        true, temp);
}
