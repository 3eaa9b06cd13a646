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

// The beeper's state from one tone to the next.
struct Beeper {
    SDL_AudioDeviceID device = 0;
    int device_rate = sample_rate;
    bool unavailable = false;  // tried once and failed: stay silent
    int last_pitch_hz = power_on_pitch_hz;
    int64_t close_at = NO_DEADLINE;  // when the device closes, with no tone after it
};
Beeper beeper;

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
        beeper.unavailable = true;
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = sample_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    beeper.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!beeper.device) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        beeper.unavailable = true;
        return false;
    }
    beeper.device_rate = have.freq;
    return true;
}

bool open_device()
{
    if (beeper.device) return true;
    if (beeper.unavailable) return false;
    int saved = quiet_stderr();
    bool opened = try_open_device();
    restore_stderr(saved);
    return opened;
}

std::vector<int16_t> square_wave(int frequency_hz, int64_t duration_us)
{
    size_t count = static_cast<size_t>(duration_us * beeper.device_rate / 1'000'000);
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; i++) {
        // Which half of its period sample i falls in.
        bool high = (static_cast<int64_t>(i) * frequency_hz * 2 / beeper.device_rate) % 2 == 0;
        samples[i] = high ? amplitude : static_cast<int16_t>(-amplitude);
    }
    return samples;
}

}  // namespace

void beeper_play(int frequency_hz, int64_t duration_us, int64_t now_us)
{
    if (frequency_hz > 0) beeper.last_pitch_hz = frequency_hz;
    if (duration_us <= 0 || !open_device()) return;
    std::vector<int16_t> samples = square_wave(beeper.last_pitch_hz, duration_us);
    SDL_ClearQueuedAudio(beeper.device);
    SDL_QueueAudio(beeper.device, samples.data(),
                   static_cast<Uint32>(samples.size() * sizeof samples[0]));
    SDL_PauseAudioDevice(beeper.device, 0);
    beeper.close_at = now_us + duration_us + close_after_us;
}

void beeper_idle(int64_t now_us)
{
    if (beeper.device && beeper.close_at != NO_DEADLINE && now_us >= beeper.close_at)
        beeper_close();
}

int64_t beeper_deadline() { return beeper.device ? beeper.close_at : NO_DEADLINE; }

void beeper_close()
{
    if (!beeper.device) return;
    SDL_CloseAudioDevice(beeper.device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    beeper.device = 0;
    beeper.close_at = NO_DEADLINE;
}
