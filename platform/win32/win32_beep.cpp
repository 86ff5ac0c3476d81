/*
 * Plays the beep from one square-wave buffer that is built once, on the first call, and sent to
 * the device again for each later beep. The header's WHDR_DONE flag tells whether that buffer is
 * free, so tones never overlap or queue up. Close takes everything down in the order the wave API
 * requires.
 */
#include "platform/win32/win32_beep.h"

#include <windows.h>

// After windows.h, which it needs.
#include <mmsystem.h>

namespace spiral {
namespace {

constexpr int kRate = 22050;
constexpr int kToneHz = 800;
constexpr int kToneMs = 150;
constexpr int16_t kLevel = 6000;

}  // namespace

Win32Beep::~Win32Beep() {
  Close();
}

void Win32Beep::Play() {
  // Set before the attempt, so a failed open is not retried: later beeps go straight to
  // MessageBeep.
  if (!tried_) {
    tried_ = true;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = kRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = kRate * 2;
    HWAVEOUT device = nullptr;
    if (waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) == MMSYSERR_NOERROR) {
      // A square wave, as the Linux window plays.
      const int samples = kRate * kToneMs / 1000;
      // 3307 samples. The sign flips each half period, about 13.8 samples: 0 to 13 are high, 14 to
      // 27 low. The header keeps a pointer into tone_, which must not be resized while prepared.
      tone_.resize(static_cast<size_t>(samples));
      for (int i = 0; i < samples; ++i)
        tone_[static_cast<size_t>(i)] =
            (static_cast<int64_t>(i) * 2 * kToneHz / kRate) % 2 ? -kLevel : kLevel;
      auto* header = new WAVEHDR{};
      header->lpData = reinterpret_cast<LPSTR>(tone_.data());
      header->dwBufferLength = static_cast<DWORD>(tone_.size() * sizeof(int16_t));
      if (waveOutPrepareHeader(device, header, sizeof *header) == MMSYSERR_NOERROR) {
        header->dwFlags |= WHDR_DONE;  // nothing sounds yet
        device_ = device;
        header_ = header;
      } else {
        delete header;
        waveOutClose(device);
      }
    }
  }
  if (!device_) {
    MessageBeep(MB_OK);
    return;
  }
  auto* header = static_cast<WAVEHDR*>(header_);
  if ((header->dwFlags & WHDR_DONE) == 0) return;  // the last one still sounds
  header->dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
  // A refused write never completes, so the flag is put back by hand; otherwise every later beep
  // would be skipped.
  if (waveOutWrite(static_cast<HWAVEOUT>(device_), header, sizeof *header) != MMSYSERR_NOERROR)
    header->dwFlags |= WHDR_DONE;
}

void Win32Beep::Close() {
  if (!device_) return;
  auto* device = static_cast<HWAVEOUT>(device_);
  auto* header = static_cast<WAVEHDR*>(header_);
  // Reset gives the buffer back first, since a header still queued cannot be unprepared.
  waveOutReset(device);
  waveOutUnprepareHeader(device, header, sizeof *header);
  waveOutClose(device);
  delete header;
  device_ = nullptr;
  header_ = nullptr;
}

}  // namespace spiral
