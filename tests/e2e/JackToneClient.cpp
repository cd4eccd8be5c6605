// A JACK client for the end-to-end test: plays a sine into the application's inputs, records
// its outputs, and reports the recorded level and frequency. With --report-every it prints, as the
// recording goes, each window's loudness and the levels at the tone's and a second frequency, so
// a script can follow what the application plays, and SIGTERM ends it early with success; with
// --write-wav it only writes the sine as a stereo WAV file (a reference file for the application)
// and exits.
#include <jack/jack.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // A volatile sig_atomic_t is what a signal handler may portably write. The handler does no
    // more than set it, and the wait loop in main() looks at it about every 20 ms.
    volatile std::sig_atomic_t stopRequested = 0;
    void requestStop (int) { stopRequested = 1; }

    // Shared by main() and JACK's process thread. main() fills in ports, increment, amplitude and
    // buffers before activation; afterwards the callback advances the phase and the recording.
    struct State
    {
        jack_port_t* out[2] {};
        jack_port_t* in[2] {};
        double phase = 0.0;
        double increment = 0.0;
        float amplitude = 0.0f;
        // Sized in full before the callback starts, because growing a vector would allocate on the
        // audio thread and move the data main() is reading.
        std::vector<float> recorded[2];
        // Samples recorded per channel. It is stored after the copy, so main() may read below this
        // index while recording goes on.
        std::atomic<size_t> written { 0 };
        std::atomic<bool> recording { false };
    };

    // Runs on JACK's real-time thread, so it neither allocates, locks nor prints. Returning 0
    // keeps the client running.
    int process (jack_nframes_t frames, void* arg)
    {
        auto& s = *static_cast<State*> (arg);
        // Port buffers are valid for the current cycle, so they are fetched anew here and not kept
        // in State.
        auto* l = static_cast<float*> (jack_port_get_buffer (s.out[0], frames));
        auto* r = static_cast<float*> (jack_port_get_buffer (s.out[1], frames));
        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            l[i] = r[i] = static_cast<float> (s.amplitude * std::sin (s.phase));
            // Wrapping at 2π keeps the phase small and its precision constant over long runs, and
            // carrying it over in State avoids a click between cycles.
            s.phase = std::fmod (s.phase + s.increment, 2.0 * M_PI);
        }

        if (s.recording.load())
        {
            const size_t at = s.written.load();
            // Cuts the copy to the room left: 3 s at 48 kHz are 144000 samples, so with cycles of
            // 1024 the 141st copies 640 and later ones copy 0.
            const size_t n = std::min<size_t> (frames, s.recorded[0].size() - at);
            for (int ch = 0; ch < 2; ++ch)
            {
                auto* src = static_cast<const float*> (jack_port_get_buffer (s.in[ch], frames));
                std::memcpy (s.recorded[ch].data() + at, src, n * sizeof (float));
            }
            s.written.store (at + n);
        }
        return 0;
    }

    // Needs to > from, since the sum is divided by the number of samples.
    double rms (const std::vector<float>& v, size_t from, size_t to)
    {
        double sum = 0.0;
        for (size_t i = from; i < to; ++i)
            sum += double (v[i]) * v[i];
        return std::sqrt (sum / double (to - from));
    }

    // Frequency from the count of rising zero crossings.
    double frequency (const std::vector<float>& v, size_t from, size_t to, double rate)
    {
        // Counts whole periods between the first and last crossing, so the window need not fit the
        // tone: 101 crossings over 4800 samples at 48 kHz give 100 × 48000 / 4800 = 1000 Hz. Fewer
        // than two crossings give 0.
        size_t first = 0, last = 0, crossings = 0;
        for (size_t i = from + 1; i < to; ++i)
            if (v[i - 1] < 0.0f && v[i] >= 0.0f)
            {
                if (crossings == 0) first = i;
                last = i;
                ++crossings;
            }
        return crossings > 1 ? (crossings - 1) * rate / double (last - first) : 0.0;
    }

    // Amplitude of the component at f, Hann-windowed so a tone a few hundred hertz away leaks
    // far below what the checks need.
    double amplitudeAt (const std::vector<float>& v, size_t from, size_t to, double f, double rate)
    {
        const double n = double (to - from), w = 2.0 * M_PI * f / rate;
        double re = 0.0, im = 0.0, windowSum = 0.0;
        for (size_t i = from; i < to; ++i)
        {
            const double hann = 0.5 - 0.5 * std::cos (2.0 * M_PI * double (i - from) / n);
            // Correlating with both cosine and sine makes the result independent of the phase at
            // which the tone arrives.
            re += hann * v[i] * std::cos (w * double (i));
            im -= hann * v[i] * std::sin (w * double (i));
            windowSum += hann;
        }
        // A sine correlates to half its amplitude, hence the 2; dividing by the window's sum
        // undoes the loss from the Hann taper.
        return 2.0 * std::sqrt (re * re + im * im) / windowSum;
    }

    // Transposed direct form II with a0 scaled to 1. z1 and z2 carry the past, so one object must
    // not be shared between channels.
    struct Biquad
    {
        double b0, b1, b2, a1, a2, z1 = 0.0, z2 = 0.0;
        double operator() (double x)
        {
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };

    // The two K-weighting stages of ITU-R BS.1770 for any rate.
    std::pair<Biquad, Biquad> kWeighting (double rate)
    {
        // The tangent pre-warps the corner frequency for the bilinear transform, which is what
        // lets the coefficients fit rates other than 48 kHz.
        const double k1 = std::tan (M_PI * 1681.974450955533 / rate), q1 = 0.7071752369554196;
        const double vh = std::pow (10.0, 3.999843853973347 / 20.0), vb = std::pow (vh, 0.4996667741545416);
        const double n1 = 1.0 + k1 / q1 + k1 * k1;
        // Dividing by n1 makes a0 equal 1, as Biquad expects; the order is b0, b1, b2, a1, a2.
        const Biquad shelf { (vh + vb * k1 / q1 + k1 * k1) / n1, 2.0 * (k1 * k1 - vh) / n1,
                             (vh - vb * k1 / q1 + k1 * k1) / n1, 2.0 * (k1 * k1 - 1.0) / n1,
                             (1.0 - k1 / q1 + k1 * k1) / n1 };
        const double k2 = std::tan (M_PI * 38.13547087602444 / rate), q2 = 0.5003270373238773;
        const double n2 = 1.0 + k2 / q2 + k2 * k2;
        // The numerator 1, -2, 1 sums to zero, so a constant offset does not count towards
        // loudness. It is left unscaled, as in the standard's own table.
        const Biquad highPass { 1.0, -2.0, 1.0, 2.0 * (k2 * k2 - 1.0) / n2, (1.0 - k2 / q2 + k2 * k2) / n2 };
        return { shelf, highPass };
    }

    // Ungated loudness of both channels over [from, to); the filters start 0.1 s earlier to settle.
    double loudness (const std::vector<float> (&v)[2], size_t from, size_t to, double rate)
    {
        // Limited by from, so the first window, starting at 0, gets no lead-in and does not index
        // before the buffer.
        const size_t lead = std::min (from, size_t (0.1 * rate));
        double sum = 0.0;
        for (int ch = 0; ch < 2; ++ch)
        {
            // New filters for each channel and call, so neither the other channel nor an earlier
            // window leaves a trace.
            auto [shelf, highPass] = kWeighting (rate);
            for (size_t i = from - lead; i < to; ++i)
            {
                const double y = highPass (shelf (v[ch][i]));
                if (i >= from)
                    sum += y * y;
            }
        }
        // The channels' powers are added, not averaged: a full-scale 1 kHz sine on both gives
        // about 0 LUFS. The floor of 1e-20 turns silence into about -200.7 instead of minus
        // infinity.
        return -0.691 + 10.0 * std::log10 (std::max (sum / double (to - from), 1e-20));
    }

    // The floor keeps a ratio of zero at -240 dB instead of minus infinity.
    double db (double ratio) { return 20.0 * std::log10 (std::max (ratio, 1e-12)); }

    bool writeWav (const std::string& path, double rate, double seconds, double freq, float amplitude)
    {
        // Two channels of 4-byte samples make 8 bytes a frame, so 3 s at 48 kHz are 1152000 bytes.
        const uint32_t frames = uint32_t (seconds * rate), channels = 2, bytes = frames * channels * 4;
        std::ofstream f (path, std::ios::binary);
        // Numbers are written in the host's byte order, and WAV is little-endian, so this relies
        // on a little-endian machine.
        auto u32 = [&f] (uint32_t x) { f.write (reinterpret_cast<const char*> (&x), 4); };
        auto u16 = [&f] (uint16_t x) { f.write (reinterpret_cast<const char*> (&x), 2); };
        // The RIFF size counts what follows it: 4 bytes for WAVE, 24 for the format chunk and 8
        // for the data header, 36 in sum, plus the samples.
        f.write ("RIFF", 4); u32 (36 + bytes); f.write ("WAVEfmt ", 8);
        u32 (16); u16 (3); u16 (uint16_t (channels)); u32 (uint32_t (rate)); // 32-bit float
        u32 (uint32_t (rate) * channels * 4); u16 (uint16_t (channels * 4)); u16 (32);
        f.write ("data", 4); u32 (bytes);
        for (uint32_t i = 0; i < frames; ++i)
        {
            const float x = static_cast<float> (amplitude * std::sin (2.0 * M_PI * freq * double (i) / rate));
            f.write (reinterpret_cast<const char*> (&x), 4);
            f.write (reinterpret_cast<const char*> (&x), 4);
        }
        // Stream errors stick, so a failed open or a failed write further up still shows here.
        return bool (f);
    }
}

int main (int argc, char** argv)
{
    std::string target = "Zandrel";
    std::string wavPath;
    double seconds = 3.0, freq = 1000.0, levelDb = -12.0, secondFreq = 0.0, reportEvery = 0.0, wavRate = 48000.0;
    // Options come in pairs; an unknown one is skipped with its value, and a last one without a
    // value is ignored.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string k = argv[i];
        if (k == "--target") target = argv[i + 1];
        else if (k == "--seconds") seconds = std::atof (argv[i + 1]);
        else if (k == "--freq") freq = std::atof (argv[i + 1]);
        else if (k == "--level-db") levelDb = std::atof (argv[i + 1]);
        else if (k == "--second-freq") secondFreq = std::atof (argv[i + 1]);
        else if (k == "--report-every") reportEvery = std::atof (argv[i + 1]);
        else if (k == "--write-wav") wavPath = argv[i + 1];
        else if (k == "--rate") wavRate = std::atof (argv[i + 1]);
    }

    // Handled before JACK is opened, so writing the reference file needs no running server. Exit
    // code 2 means the work could not be done, 1 that the measured signal was wrong.
    if (! wavPath.empty())
        return writeWav (wavPath, wavRate, seconds, freq, static_cast<float> (std::pow (10.0, levelDb / 20.0))) ? 0 : 2;

    jack_status_t status {};
    // JackNoStartServer makes the call fail when no server is running instead of launching one.
    jack_client_t* client = jack_client_open ("zandrel-e2e-tone", JackNoStartServer, &status);
    if (client == nullptr)
    {
        std::fprintf (stderr, "cannot open a JACK client (status 0x%x)\n", unsigned (status));
        return 2;
    }

    State s;
    const double rate = jack_get_sample_rate (client);
    s.increment = 2.0 * M_PI * freq / rate;
    s.amplitude = static_cast<float> (std::pow (10.0, levelDb / 20.0));
    for (auto& r : s.recorded)
        r.assign (size_t (seconds * rate), 0.0f);

    const char* names[] = { "out_l", "out_r", "in_l", "in_r" };
    s.out[0] = jack_port_register (client, names[0], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    s.out[1] = jack_port_register (client, names[1], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    s.in[0] = jack_port_register (client, names[2], JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    s.in[1] = jack_port_register (client, names[3], JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    // The callback has to be set before activation, and from jack_activate() on it may run at
    // once, so State must be complete by now.
    jack_set_process_callback (client, process, &s);
    if (jack_activate (client) != 0)
        return 2;

    // JACK may have changed the requested name to keep it unique, so the port names are built from
    // the one actually given.
    const std::string self = jack_get_client_name (client);
    for (int ch = 0; ch < 2; ++ch)
    {
        const std::string appIn = target + ":in_" + std::to_string (ch + 1);
        const std::string appOut = target + ":out_" + std::to_string (ch + 1);
        // The source port comes first and the destination second. Connections are made after
        // activation, as JACK refuses them for an inactive client.
        if (jack_connect (client, (self + ":" + names[ch]).c_str(), appIn.c_str()) != 0
            || jack_connect (client, appOut.c_str(), (self + ":" + names[ch + 2]).c_str()) != 0)
        {
            std::fprintf (stderr, "cannot connect to %s\n", target.c_str());
            return 2;
        }
    }

    std::this_thread::sleep_for (std::chrono::milliseconds (500)); // let the path settle
    s.recording = true;
    // Without --report-every this is 0, which turns off the window reports and selects the pass or
    // fail check at the end.
    const size_t window = size_t (reportEvery * rate);
    // A reporting run lasts as long as the script needs it, which ends it with SIGTERM.
    if (window > 0)
        std::signal (SIGTERM, requestStop);
    size_t reported = 0;
    // Ends when the buffers are full or, in a reporting run, when SIGTERM has set the flag.
    while (s.written.load() < s.recorded[0].size() && stopRequested == 0)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        // One line per finished window: its end time, loudness, and the levels of the tone and the
        // second frequency in dB re the tone's amplitude.
        while (window > 0 && reported + window <= s.written.load())
        {
            // The window lies wholly below written, so the callback has finished with these
            // samples. Several windows completed during one sleep are reported in turn.
            const size_t from = reported, to = reported + window;
            std::printf ("window end %.2f s: loudness %.2f LUFS, at %.0f Hz %+.2f dB, at %.0f Hz %+.2f dB, frequency %.1f Hz\n",
                         double (to) / rate, loudness (s.recorded, from, to, rate),
                         freq, db (amplitudeAt (s.recorded[0], from, to, freq, rate) / s.amplitude),
                         secondFreq, db (amplitudeAt (s.recorded[0], from, to, secondFreq, rate) / s.amplitude),
                         frequency (s.recorded[0], from, to, rate));
            // Output to a pipe is buffered in large pieces; flushing lets a script read the line
            // as soon as the window ends.
            std::fflush (stdout);
            reported = to;
        }
    }
    // Stops the callback before the recording is judged and before s, which it points to, goes out
    // of scope.
    jack_deactivate (client);
    jack_client_close (client);
    if (window > 0)
        return 0; // the script judges the windows

    // The second half is judged, so the delay through the application and its settling at the
    // start do not count.
    const size_t from = s.recorded[0].size() / 2, to = s.recorded[0].size();
    // The RMS of a sine is its amplitude over √2: at -12 dB the amplitude is 0.2512 and the RMS
    // 0.1776.
    const double expectedRms = s.amplitude / std::sqrt (2.0);
    int failures = 0;
    for (int ch = 0; ch < 2; ++ch)
    {
        const double level = 20.0 * std::log10 (std::max (rms (s.recorded[ch], from, to), 1e-12) / expectedRms);
        const double f = frequency (s.recorded[ch], from, to, rate);
        std::printf ("channel %d: level %+.3f dB re input, frequency %.2f Hz\n", ch, level, f);
        // 0.1 dB is a deviation of about 1.2 % in level, so the application has to pass the tone
        // at unity gain and within 1 Hz.
        if (std::abs (level) > 0.1 || std::abs (f - freq) > 1.0)
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
