/*
 * Finds the first byte of 0x80 or more in a stretch of memory, or adds up its bytes. Whole blocks
 * go first where a faster step exists, and a byte loop finishes the rest.
 */
#include "dump/byte_scan.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VELQORA_SSE2 1
#endif

namespace velqora {

std::size_t find_status_byte(const std::uint8_t* data, std::size_t size) {
  std::size_t i = 0;
#ifdef VELQORA_SSE2
  // The sign bits of sixteen bytes at once are the status bytes among them.
  for (; i + 16 <= size; i += 16) {
    const __m128i block =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(block));
    // Bit k of the mask stands for byte k of the block, so a mask of 0x0008 at i = 32 gives 35.
    if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask));
  }
#else
  constexpr std::uint64_t high_bits = 0x8080808080808080ULL;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + i, sizeof word);
    // The word only tells that a status byte is among its eight; the byte loop below finds which,
    // whatever the byte order.
    if ((word & high_bits) != 0) break;
  }
#endif
  for (; i < size; ++i) {
    if (data[i] >= 0x80) return i;
  }
  return size;
}

std::uint64_t byte_sum(const std::uint8_t* data, std::size_t size) {
  std::uint64_t sum = 0;
  std::size_t i = 0;
#ifdef VELQORA_SSE2
  // psadbw against zero adds eight bytes into each 64-bit half.
  __m128i total = _mm_setzero_si128();
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= size; i += 16) {
    const __m128i block =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    total = _mm_add_epi64(total, _mm_sad_epu8(block, zero));
  }
  std::uint64_t halves[2];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(halves), total);
  sum = halves[0] + halves[1];
#endif
  // With SSE2 at most fifteen bytes are left here; without it, this loop adds them all.
  for (; i < size; ++i) sum += data[i];
  return sum;
}

}  // namespace velqora
