/*
 * Makes audio files for tests in two ways. write() runs a generator function through a JUCE
 * writer, block by block, into a real file of the chosen format. Bytes and wavHeader() put a file
 * together byte by byte instead, so its fields need not agree with the data that follows.
 */
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>
#include <vector>

/** Audio files for tests, written with JUCE's own writers, and crafted headers. */
namespace AudioFiles
{
    enum class Format
    {
        wav,
        aiff,
        flac,
        ogg
    };

    inline const char* extensionOf (Format f)
    {
        switch (f)
        {
            case Format::aiff: return ".aiff";
            case Format::flac: return ".flac";
            case Format::ogg:  return ".ogg";
            // Leaves the switch for the return below, which also catches values outside the enum.
            // With no default label, compilers can warn when a new format is not handled here.
            case Format::wav:  break;
        }
        return ".wav";
    }

    inline std::unique_ptr<juce::AudioFormat> makeFormat (Format f)
    {
        switch (f)
        {
            case Format::aiff: return std::make_unique<juce::AiffAudioFormat>();
            case Format::flac: return std::make_unique<juce::FlacAudioFormat>();
            case Format::ogg:  return std::make_unique<juce::OggVorbisAudioFormat>();
            case Format::wav:  break;
        }
        return std::make_unique<juce::WavAudioFormat>();
    }

    /** Writes numFrames frames; sample (channel, frame) comes from the generator. Returns success. */
    inline bool write (const juce::File& file, Format format, double sampleRate, int numChannels, juce::int64 numFrames,
                       const std::function<float (int channel, juce::int64 frame)>& sample, int bits = 24)
    {
        // JUCE opens an existing file for appending, so old content has to go first.
        file.deleteFile();
        auto fmt = makeFormat (format);
        std::unique_ptr<juce::OutputStream> out (file.createOutputStream().release());
        if (out == nullptr)
            return false;

        const int quality = format == Format::ogg ? 8 : 0; // Vorbis quality index, others ignore it
        if (format == Format::ogg)
            bits = 32; // the only depth the Vorbis writer offers

        std::unique_ptr<juce::AudioFormatWriter> writer (
            fmt->createWriterFor (out.get(), sampleRate, (unsigned int) numChannels, bits, {}, quality));
        // On failure the stream still belongs to out, which deletes it on return.
        if (writer == nullptr)
            return false;
        out.release(); // the writer owns the stream now

        constexpr int block = 8192;
        juce::AudioBuffer<float> buffer (numChannels, block);
        for (juce::int64 done = 0; done < numFrames;)
        {
            // The last block may be short: 10000 frames are written as 8192 and 1808. The
            // generator gets the frame number counted from the start of the file, not of the
            // block.
            const int n = (int) juce::jmin ((juce::int64) block, numFrames - done);
            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, sample (ch, done + i));
            if (! writer->writeFromAudioSampleBuffer (buffer, 0, n))
                return false;
            done += n;
        }
        // Returning destroys the writer, which completes the file and closes the stream.
        return true;
    }

    /** A little-endian byte builder for crafted headers. */
    struct Bytes
    {
        std::vector<juce::uint8> data;

        // Appends the lowest byte first and drops whatever does not fit: le (0x1234, 2) adds 0x34,
        // then 0x12.
        Bytes& le (juce::uint64 v, int numBytes)
        {
            for (int i = 0; i < numBytes; ++i)
                data.push_back ((juce::uint8) (v >> (8 * i)));
            return *this;
        }
        // Copies exactly four characters without the terminator, so shorter strings must not be
        // passed.
        Bytes& tag (const char* fourChars) { data.insert (data.end(), fourChars, fourChars + 4); return *this; }
        Bytes& u16 (juce::int64 v) { return le ((juce::uint64) v, 2); }
        Bytes& u32 (juce::int64 v) { return le ((juce::uint64) v, 4); }
        Bytes& u64 (juce::int64 v) { return le ((juce::uint64) v, 8); }
        // Counts single values, not frames: 100 stereo frames take 200.
        Bytes& pcm16 (int numValues, int value = 0)
        {
            for (int i = 0; i < numValues; ++i)
                u16 (value);
            return *this;
        }

        bool saveTo (const juce::File& file) const { return file.replaceWithData (data.data(), data.size()); }
    };

    /** A 16-bit PCM WAV header whose fields are given as they are to be written (they may lie). */
    inline Bytes wavHeader (juce::int64 sampleRate, int channels, juce::int64 dataBytes, int bits = 16)
    {
        Bytes b;
        const int frameBytes = channels * bits / 8;
        // 36 is what follows the size field before the samples: 4 bytes of "WAVE", 24 for the fmt
        // chunk with its header, and 8 for the data chunk's header.
        b.tag ("RIFF").u32 (36 + dataBytes).tag ("WAVE");
        b.tag ("fmt ").u32 (16).u16 (1).u16 (channels).u32 (sampleRate).u32 (sampleRate * frameBytes).u16 (frameBytes).u16 (bits);
        // Only announces the size. The samples are left to the caller, who can append more, fewer
        // or none with pcm16().
        b.tag ("data").u32 (dataBytes);
        return b;
    }
}
