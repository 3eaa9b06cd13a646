// A beeper tone is a square wave of the timer's pitch for the tone's length.
// The device opens on the first tone and closes again a little after the
// last: an open SDL device runs its mixing thread even while silent.
#include "host/sdl/beeper.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "machine/machine.h"

namespace {

constexpr int sample_rate = 48000;
constexpr int16_t amplitude = 4000;  // a quiet tone: the beeper is a small speaker
// The pitch the PC-98 BIOS leaves in the beeper's timer: 2 kHz.
constexpr int power_on_pitch_hz = 2000;
// Quiet time after a tone before the device closes; tones closer than this
// (the editor's error tone on held keys) reuse the open device.
constexpr int64_t close_after_us = 2'000'000;

SDL_AudioDeviceID device = 0;
int device_rate = sample_rate;
bool unavailable = false;  // tried once and failed: stay silent
int last_pitch_hz = power_on_pitch_hz;
int64_t close_at = NO_DEADLINE;

// ALSA's library tells standard error, in eight lines, that a machine has no
// sound card before SDL can answer "no device". A silent diary says nothing:
// standard error goes to /dev/null while the device opens.
int quiet_stderr()
{
    std::fflush(stderr);
    int saved = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDERR_FILENO);
        close(null);
    }
    return saved;
}

void restore_stderr(int saved)
{
    if (saved < 0) return;
    dup2(saved, STDERR_FILENO);
    close(saved);
}

bool try_open_device()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        unavailable = true;
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = sample_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!device) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        unavailable = true;
        return false;
    }
    device_rate = have.freq;
    return true;
}

bool open_device()
{
    if (device) return true;
    if (unavailable) return false;
    int saved = quiet_stderr();
    bool opened = try_open_device();
    restore_stderr(saved);
    return opened;
}

std::vector<int16_t> square_wave(int frequency_hz, int64_t duration_us)
{
    size_t count = static_cast<size_t>(duration_us * device_rate / 1'000'000);
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; i++) {
        // Which half of its period sample i falls in.
        bool high = (static_cast<int64_t>(i) * frequency_hz * 2 / device_rate) % 2 == 0;
        samples[i] = high ? amplitude : static_cast<int16_t>(-amplitude);
    }
    return samples;
}

}  // namespace

void beeper_play(int frequency_hz, int64_t duration_us, int64_t now_us)
{
    if (frequency_hz > 0) last_pitch_hz = frequency_hz;
    if (duration_us <= 0 || !open_device()) return;
    std::vector<int16_t> samples = square_wave(last_pitch_hz, duration_us);
    SDL_ClearQueuedAudio(device);
    SDL_QueueAudio(device, samples.data(), static_cast<Uint32>(samples.size() * sizeof samples[0]));
    SDL_PauseAudioDevice(device, 0);
    close_at = now_us + duration_us + close_after_us;
}

void beeper_idle(int64_t now_us)
{
    if (device && close_at != NO_DEADLINE && now_us >= close_at) beeper_close();
}

int64_t beeper_deadline() { return device ? close_at : NO_DEADLINE; }

void beeper_close()
{
    if (!device) return;
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device = 0;
    close_at = NO_DEADLINE;
}
