#ifndef VELQORA_DUMP_BYTE_SCAN_H_
#define VELQORA_DUMP_BYTE_SCAN_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VELQORA_SSE2 1
#endif

namespace velqora {

// The loop that framing every message of a dump comes down to, sixteen bytes
// at a time where the processor allows, so that a dump of hundreds of
// megabytes is framed at close to memory speed.

struct status_scan {
  // Offset of the first byte of 0x80 or more (a MIDI status byte), or the
  // size scanned when there is none.
  std::size_t offset = 0;
  // The sum of the bytes before it, or a number equal to it modulo 256: with
  // the address in front, what a Roland checksum makes a multiple of 128.
  std::uint64_t sum = 0;
};

// Inline: it runs once or more per message, and a call per message costs
// a dump of small messages a measurable share of its time.
inline status_scan scan_to_status(const std::uint8_t* data, std::size_t size) {
  status_scan scan;
  std::size_t i = 0;
#ifdef VELQORA_SSE2
  // The sign bits of sixteen bytes are the status bytes among them. Only the
  // sum modulo 128 is ever asked for, so bytes are added lane by lane, each
  // lane wrapping at 256, and the lanes are added up once at the end.
  const __m128i zero = _mm_setzero_si128();
  __m128i total = zero;
  // Sixty-four bytes a round while no status byte is among them (a message's
  // data), then sixteen at a time up to the one that ends it.
  for (; i + 64 <= size; i += 64) {
    const auto* block = reinterpret_cast<const __m128i*>(data + i);
    const __m128i a = _mm_loadu_si128(block);
    const __m128i b = _mm_loadu_si128(block + 1);
    const __m128i c = _mm_loadu_si128(block + 2);
    const __m128i d = _mm_loadu_si128(block + 3);
    const __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
    if (_mm_movemask_epi8(any) != 0) break;
    total = _mm_add_epi8(total,
                         _mm_add_epi8(_mm_add_epi8(a, b), _mm_add_epi8(c, d)));
  }
  const __m128i lanes =
      _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  for (; i + 16 <= size; i += 16) {
    const __m128i block =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(block));
    if (mask != 0) {
      // Only the lanes before the status byte count towards the sum.
      const int before = std::countr_zero(mask);
      const __m128i kept = _mm_and_si128(
          block,
          _mm_cmplt_epi8(lanes, _mm_set1_epi8(static_cast<char>(before))));
      total = _mm_add_epi8(total, kept);
      i += static_cast<std::size_t>(before);
      size = i;
      break;
    }
    total = _mm_add_epi8(total, block);
  }
  // psadbw against zero adds the sixteen lanes into two 64-bit halves.
  const __m128i halves = _mm_sad_epu8(total, zero);
  scan.sum = static_cast<std::uint64_t>(_mm_cvtsi128_si32(halves)) +
             static_cast<std::uint64_t>(_mm_extract_epi16(halves, 4));
#else
  constexpr std::uint64_t high_bits = 0x8080808080808080ULL;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + i, sizeof word);
    if ((word & high_bits) != 0) break;
    for (int b = 0; b < 8; ++b) scan.sum += data[i + b];
  }
#endif
  for (; i < size && data[i] < 0x80; ++i) scan.sum += data[i];
  scan.offset = i;
  return scan;
}

}  // namespace velqora

#endif  // VELQORA_DUMP_BYTE_SCAN_H_
