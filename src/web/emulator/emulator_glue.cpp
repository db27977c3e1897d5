// The page's MT-32 emulator: a C interface over Munt's mt32emu library
// (third_party/mt32emu, LGPL-2.1-or-later), linked with it into a standalone
// WebAssembly module (mt32emu.wasm) that the page loads only when the user
// asks for it, and that runs in an AudioWorklet (emulator_worklet.js). This
// file is Velqora's own code, under Velqora's licence; nothing else of
// Velqora links the library.
//
// The module needs no Emscripten JavaScript: it imports only
// wasi_snapshot_preview1.proc_exit, wasi_snapshot_preview1.fd_write and
// env.emscripten_notify_memory_growth, which the worklet stubs. It exports
// _initialize (static constructors: call it once, first), memory, and:
//
//   void* vq_alloc(size_t size);  void vq_free(void* ptr);
//     Buffers in the module's memory for the calls below. vq_alloc returns
//     0 when the memory cannot grow.
//
//   int vq_rom_identify(const uint8_t* data, size_t size);
//     What the bytes are, by their size and SHA-1 among the full ROM images
//     the library knows: 0 (VQ_ROM_UNKNOWN) none of them, 1 (VQ_ROM_CONTROL)
//     a control ROM, 2 (VQ_ROM_PCM) a PCM ROM. A ROM in two halves is
//     unknown: the page asks for whole images.
//
//   const char* vq_rom_description(const uint8_t* data, size_t size);
//     The library's name of the recognised image ("MT-32 Control v1.07"),
//     NUL-terminated and valid for the module's life, or 0 when unknown.
//
//   int vq_synth_open(const uint8_t* control, size_t control_size,
//                     const uint8_t* pcm, size_t pcm_size,
//                     uint32_t output_rate);
//     Opens the synth on the two images; an open synth is closed first. The
//     buffers may be freed once the call returns. Returns VQ_OPEN_OK (0) or
//     one of the VQ_OPEN_* codes below. `output_rate` is the rate at which
//     vq_render produces frames; the library's internal resampler converts
//     to it from the synth's own rate (32000 Hz in its default analog mode,
//     the rate of the device's DAC and the cheapest to emulate).
//
//   void vq_synth_close(void);
//
//   int vq_play_msg(uint32_t message);
//     A short MIDI message packed little-endian: status | data1 << 8 |
//     data2 << 16, played as soon as the next vq_render reaches it. Returns
//     1 when queued, 0 when the synth's queue is full (give it again after
//     a render), -1 when no synth is open.
//
//   int vq_play_sysex(const uint8_t* data, size_t size);
//     One whole system-exclusive message, F0 to F7. Returns as vq_play_msg,
//     and -1 too for a message that is not framed by F0 and F7, and for a
//     Roland write (DT1 or DAT) that carries an address but no data, unless
//     the address is the reset area's (7F xx xx), which acts on the address
//     alone: the library reckons the last entry such a write touches from
//     its length less one, and can go past its tables.
//
//   uint32_t vq_render(float* frames, uint32_t count);
//     Writes exactly `count` interleaved stereo frames (left, right) and
//     returns `count`; silence while no synth is open.
//
//   uint32_t vq_output_rate(void);
//     The rate vq_render produces at, or 0 while no synth is open.
//
// One synth per module instance: an AudioWorklet node instantiates its own.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "mt32emu.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define VQ_EXPORT extern "C" EMSCRIPTEN_KEEPALIVE
#else
#define VQ_EXPORT extern "C"
#endif

namespace {

enum RomKind { VQ_ROM_UNKNOWN = 0, VQ_ROM_CONTROL = 1, VQ_ROM_PCM = 2 };

enum OpenStatus {
  VQ_OPEN_OK = 0,
  VQ_OPEN_CONTROL_UNKNOWN = -1,  // the control image is no known ROM
  VQ_OPEN_PCM_UNKNOWN = -2,      // the PCM image is no known ROM
  VQ_OPEN_CONTROL_IS_PCM = -3,   // a PCM ROM given as the control ROM
  VQ_OPEN_PCM_IS_CONTROL = -4,   // a control ROM given as the PCM ROM
  VQ_OPEN_FAILED = -5,           // the library refused the pair
  VQ_OPEN_BAD_RATE = -6,         // output_rate out of 8000..384000
};

enum PlayResult { VQ_PLAY_QUEUED = 1, VQ_PLAY_FULL = 0, VQ_PLAY_REFUSED = -1 };

constexpr uint32_t min_output_rate = 8000;
constexpr uint32_t max_output_rate = 384000;

// The debug lines and LCD texts go nowhere: a worklet has no one to show
// them to, and formatting them would cost time on the audio thread.
class silent_report_handler : public MT32Emu::ReportHandler {
 public:
  void printDebug(const char*, va_list) override {}
  void showLCDMessage(const char*) override {}
};

#ifdef VQ_STAND_IN_ROMS
// The stand-in module only (mt32emu_stand_in.wasm, for the tests and the
// render benchmark; never shipped nor loaded by the page): an image of a
// ROM's size is taken as that ROM whatever its bytes, 64 KiB as the MT-32
// 1.07 control ROM and 512 KiB as the MT-32 PCM ROM, by handing the library
// their SHA-1 instead of having it reckon one. Memory timbres of the
// synthesised waves then play, and cost, as on the real ROMs, where no ROM
// may be (tests/web/emulator_node.mjs makes the images).
std::unique_ptr<MT32Emu::ArrayFile> rom_file(const uint8_t* data, size_t size) {
  static const MT32Emu::File::SHA1Digest control_1_07 =
      "b083518fffb7f66b03c23b7eb4f868e62dc5a987";
  static const MT32Emu::File::SHA1Digest pcm_mt32 =
      "f6b1eebc4b2d200ec6d3d21d51325d5b48c60252";
  if (size == 65536 || size == 524288) {
    return std::make_unique<MT32Emu::ArrayFile>(
        data, size, size == 65536 ? control_1_07 : pcm_mt32);
  }
  return std::make_unique<MT32Emu::ArrayFile>(data, size);
}
#else
std::unique_ptr<MT32Emu::ArrayFile> rom_file(const uint8_t* data, size_t size) {
  return std::make_unique<MT32Emu::ArrayFile>(data, size);
}
#endif

const MT32Emu::ROMInfo* identify(const uint8_t* data, size_t size) {
  if (data == nullptr || size == 0) return nullptr;
  return MT32Emu::ROMInfo::getROMInfo(rom_file(data, size).get(),
                                      MT32Emu::ROMInfo::getFullROMInfos());
}

int kind_of(const MT32Emu::ROMInfo* info) {
  if (info == nullptr) return VQ_ROM_UNKNOWN;
  switch (info->type) {
    case MT32Emu::ROMInfo::Control:
      return VQ_ROM_CONTROL;
    case MT32Emu::ROMInfo::PCM:
      return VQ_ROM_PCM;
    default:
      return VQ_ROM_UNKNOWN;
  }
}

// The open synth and what it holds on to. The library asks that a ROM image
// outlive the synth opened with it, and an image reads its bytes through
// the file, so the bytes are kept here rather than in the caller's buffers.
struct session {
  silent_report_handler report;
  std::vector<uint8_t> control_bytes, pcm_bytes;
  std::unique_ptr<MT32Emu::ArrayFile> control_file, pcm_file;
  const MT32Emu::ROMImage* control_image = nullptr;
  const MT32Emu::ROMImage* pcm_image = nullptr;
  std::unique_ptr<MT32Emu::Synth> synth;
  std::unique_ptr<MT32Emu::SampleRateConverter> converter;
  uint32_t output_rate = 0;

  ~session() {
    converter.reset();
    if (synth) synth->close();
    synth.reset();
    if (control_image) MT32Emu::ROMImage::freeROMImage(control_image);
    if (pcm_image) MT32Emu::ROMImage::freeROMImage(pcm_image);
  }
};

std::unique_ptr<session> current;

// A Roland write, F0 41 dev 16 12|42 a a a [data] sum F7, with no data and
// an address other than the reset area's.
bool is_dataless_write(const uint8_t* data, size_t size) {
  return size == 10 && data[1] == 0x41 && data[3] == 0x16 &&
         (data[4] == 0x12 || data[4] == 0x42) && data[5] != 0x7F;
}

}  // namespace

VQ_EXPORT void* vq_alloc(size_t size) { return std::malloc(size); }

VQ_EXPORT void vq_free(void* ptr) { std::free(ptr); }

VQ_EXPORT int vq_rom_identify(const uint8_t* data, size_t size) {
  return kind_of(identify(data, size));
}

VQ_EXPORT const char* vq_rom_description(const uint8_t* data, size_t size) {
  const MT32Emu::ROMInfo* info = identify(data, size);
  return kind_of(info) == VQ_ROM_UNKNOWN ? nullptr : info->description;
}

VQ_EXPORT void vq_synth_close() { current.reset(); }

VQ_EXPORT int vq_synth_open(const uint8_t* control, size_t control_size,
                            const uint8_t* pcm, size_t pcm_size,
                            uint32_t output_rate) {
  vq_synth_close();
  switch (vq_rom_identify(control, control_size)) {
    case VQ_ROM_UNKNOWN:
      return VQ_OPEN_CONTROL_UNKNOWN;
    case VQ_ROM_PCM:
      return VQ_OPEN_CONTROL_IS_PCM;
  }
  switch (vq_rom_identify(pcm, pcm_size)) {
    case VQ_ROM_UNKNOWN:
      return VQ_OPEN_PCM_UNKNOWN;
    case VQ_ROM_CONTROL:
      return VQ_OPEN_PCM_IS_CONTROL;
  }
  if (output_rate < min_output_rate || output_rate > max_output_rate) {
    return VQ_OPEN_BAD_RATE;
  }

  auto s = std::make_unique<session>();
  s->control_bytes.assign(control, control + control_size);
  s->pcm_bytes.assign(pcm, pcm + pcm_size);
  s->control_file = rom_file(s->control_bytes.data(), s->control_bytes.size());
  s->pcm_file = rom_file(s->pcm_bytes.data(), s->pcm_bytes.size());
  const MT32Emu::ROMInfo* const* full = MT32Emu::ROMInfo::getFullROMInfos();
  s->control_image =
      MT32Emu::ROMImage::makeROMImage(s->control_file.get(), full);
  s->pcm_image = MT32Emu::ROMImage::makeROMImage(s->pcm_file.get(), full);
  s->synth = std::make_unique<MT32Emu::Synth>(&s->report);
  if (!s->synth->open(*s->control_image, *s->pcm_image)) {
    s->synth.reset();  // an unopened synth needs no close()
    return VQ_OPEN_FAILED;
  }
  // At the synth's own rate the converter hands render() straight through.
  s->converter = std::make_unique<MT32Emu::SampleRateConverter>(
      *s->synth, output_rate, MT32Emu::SamplerateConversionQuality_GOOD);
  s->output_rate = output_rate;
  current = std::move(s);
  return VQ_OPEN_OK;
}

VQ_EXPORT int vq_play_msg(uint32_t message) {
  if (current == nullptr) return VQ_PLAY_REFUSED;
  return current->synth->playMsg(message) ? VQ_PLAY_QUEUED : VQ_PLAY_FULL;
}

VQ_EXPORT int vq_play_sysex(const uint8_t* data, size_t size) {
  if (current == nullptr || data == nullptr || size < 2 || data[0] != 0xF0 ||
      data[size - 1] != 0xF7 || is_dataless_write(data, size)) {
    return VQ_PLAY_REFUSED;
  }
  return current->synth->playSysex(data, static_cast<uint32_t>(size))
             ? VQ_PLAY_QUEUED
             : VQ_PLAY_FULL;
}

VQ_EXPORT uint32_t vq_render(float* frames, uint32_t count) {
  if (current == nullptr) {
    std::memset(frames, 0, sizeof(float) * 2 * count);
  } else {
    current->converter->getOutputSamples(frames, count);
  }
  return count;
}

VQ_EXPORT uint32_t vq_output_rate() {
  return current == nullptr ? 0 : current->output_rate;
}
