// A JACK client for the end-to-end test: plays a sine into the application's inputs, records
// its outputs, and reports the recorded level and frequency.
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
    struct State
    {
        jack_port_t* out[2] {};
        jack_port_t* in[2] {};
        double phase = 0.0;
        double increment = 0.0;
        float amplitude = 0.0f;
        std::vector<float> recorded[2];
        std::atomic<size_t> written { 0 };
        std::atomic<bool> recording { false };
    };

    int process (jack_nframes_t frames, void* arg)
    {
        auto& s = *static_cast<State*> (arg);
        auto* l = static_cast<float*> (jack_port_get_buffer (s.out[0], frames));
        auto* r = static_cast<float*> (jack_port_get_buffer (s.out[1], frames));
        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            l[i] = r[i] = static_cast<float> (s.amplitude * std::sin (s.phase));
            s.phase = std::fmod (s.phase + s.increment, 2.0 * M_PI);
        }

        if (s.recording.load())
        {
            const size_t at = s.written.load();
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
}

int main (int argc, char** argv)
{
    std::string target = "Zandrel";
    double seconds = 3.0, freq = 1000.0, levelDb = -12.0;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string k = argv[i];
        if (k == "--target") target = argv[i + 1];
        else if (k == "--seconds") seconds = std::atof (argv[i + 1]);
        else if (k == "--freq") freq = std::atof (argv[i + 1]);
        else if (k == "--level-db") levelDb = std::atof (argv[i + 1]);
    }

    jack_status_t status {};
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
    jack_set_process_callback (client, process, &s);
    if (jack_activate (client) != 0)
        return 2;

    const std::string self = jack_get_client_name (client);
    for (int ch = 0; ch < 2; ++ch)
    {
        const std::string appIn = target + ":in_" + std::to_string (ch + 1);
        const std::string appOut = target + ":out_" + std::to_string (ch + 1);
        if (jack_connect (client, (self + ":" + names[ch]).c_str(), appIn.c_str()) != 0
            || jack_connect (client, appOut.c_str(), (self + ":" + names[ch + 2]).c_str()) != 0)
        {
            std::fprintf (stderr, "cannot connect to %s\n", target.c_str());
            return 2;
        }
    }

    std::this_thread::sleep_for (std::chrono::milliseconds (500)); // let the path settle
    s.recording = true;
    while (s.written.load() < s.recorded[0].size())
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    jack_deactivate (client);
    jack_client_close (client);

    const size_t from = s.recorded[0].size() / 2, to = s.recorded[0].size();
    const double expectedRms = s.amplitude / std::sqrt (2.0);
    int failures = 0;
    for (int ch = 0; ch < 2; ++ch)
    {
        const double level = 20.0 * std::log10 (std::max (rms (s.recorded[ch], from, to), 1e-12) / expectedRms);
        const double f = frequency (s.recorded[ch], from, to, rate);
        std::printf ("channel %d: level %+.3f dB re input, frequency %.2f Hz\n", ch, level, f);
        if (std::abs (level) > 0.1 || std::abs (f - freq) > 1.0)
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
