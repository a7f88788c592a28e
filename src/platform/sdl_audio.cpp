// The speaker: a square wave through SDL audio, opened on first use and kept
// open. The caller is held until the tone has played; where there is no audio
// device the tone is a silent wait of the same length.
#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform.h"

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

void OpenAudio() {
  Tried = true;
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
