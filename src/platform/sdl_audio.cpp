// The speaker: a square wave through SDL audio, opened on first use and kept
// open. The caller is held until the tone has played; where there is no audio
// device the tone is a silent wait of the same length.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/sdl_backend.h"

namespace {

SDL_AudioDeviceID Device = 0;
SDL_AudioSpec Spec;
bool Tried = false;

void CloseAudio() {
  if (Device) SDL_CloseAudioDevice(Device);
  Device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  SDL_Quit();
}

// Keeps standard error quiet while it lives: the sound libraries SDL tries in
// turn print their complaints there when a machine has no sound device, and
// a beep must not litter the console with them.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

void OpenAudio() {
  Tried = true;
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  Device = SDL_OpenAudioDevice(nullptr, 0, &want, &Spec, 0);
  if (!Device) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  std::atexit(CloseAudio);
  SDL_PauseAudioDevice(Device, 0);
}

}  // namespace

namespace sdl {

void SpeakerTone(unsigned frequency, unsigned milliseconds) {
  const auto start = std::chrono::steady_clock::now();
  const auto length = std::chrono::milliseconds(milliseconds);
  if (!Tried) OpenAudio();
  if (Device && frequency > 0) {
    const size_t n = static_cast<size_t>(Spec.freq) * milliseconds / 1000;
    std::vector<int16_t> wave(n);
    const uint64_t halfPeriods = 2ull * frequency;
    for (size_t i = 0; i < n; i++)
      wave[i] = (i * halfPeriods / static_cast<uint64_t>(Spec.freq)) % 2 ? -6000 : 6000;
    SDL_ClearQueuedAudio(Device);
    SDL_QueueAudio(Device, wave.data(), static_cast<Uint32>(n * sizeof(int16_t)));
  }
  std::this_thread::sleep_until(start + length);
  // Let the device take the rest of the tone, within reason.
  while (Device && SDL_GetQueuedAudioSize(Device) > 0 &&
         std::chrono::steady_clock::now() < start + length + std::chrono::milliseconds(200))
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

}  // namespace sdl
