/*
 * Computes MD5 digests whose starting state can be shifted by a seed. md5Init resets the bit count
 * and sets the four state words. md5Update adds bytes: it keeps an incomplete block in the
 * context's buffer and compresses whole blocks straight from the caller's memory. md5Final appends
 * the padding and the bit length, then writes the digest bytes. digestFile runs all three over a
 * file, one read buffer at a time. The calls must come in that order on one context, and all the
 * state lives in that context.
 */
#include "scan/md5.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>


namespace scan {
namespace {

// Every call passes n from 4 to 23, so neither shift is by 0 or 32, a shift that C++ leaves
// undefined.
inline uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Reads four bytes as a little-endian word, the byte order MD5 uses for its message words: bytes
// 01 02 03 04 give 0x04030201. On a little-endian host, memcpy gives that order directly and needs
// no alignment.
inline uint32_t load32(const uint8_t* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
#else
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
#endif
}

// The message word and constant are added first: they do not depend on the
// previous step, so the processor can add them while that step finishes.
#define MD5_STEP(f, a, b, c, d, x, t, s) \
  a += (x) + (t);                        \
  a += f(b, c, d);                       \
  a = rotl(a, s) + (b)

// Takes y's bit where x has a 1 and z's bit where x has a 0. With x = 1 the expression becomes z ^
// y ^ z = y, and with x = 0 it becomes z. It uses one operation fewer than the and/or form.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
// (x & z) | (y & ~z): the two halves have no bit in common, so they can be
// added separately, which shortens the dependency chain.
#define MD5_G(x, y, z) (((x) & (z)) + ((y) & ~(z)))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))

// Compresses `blocks` whole 64-byte blocks straight from `p`.
void compress(uint32_t state[4], const uint8_t* p, size_t blocks) {
  // The state stays in locals across all blocks and is written back once at the end.
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (; blocks > 0; --blocks, p += 64) {
    // The block is turned into words once, because every word is read once in each of the four
    // rounds, each round in a different order.
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = load32(p + 4 * i);
    // The block's result is added onto these starting values after the 64 steps.
    const uint32_t aa = a, bb = b, cc = c, dd = d;

    // There are four rounds of 16 steps. The roles of a, b, c and d rotate, so each word is
    // updated every fourth step. Changing any constant, shift or word index changes every digest.
    MD5_STEP(MD5_F, a, b, c, d, x[0], 0xd76aa478, 7);
    MD5_STEP(MD5_F, d, a, b, c, x[1], 0xe8c7b756, 12);
    MD5_STEP(MD5_F, c, d, a, b, x[2], 0x242070db, 17);
    MD5_STEP(MD5_F, b, c, d, a, x[3], 0xc1bdceee, 22);
    MD5_STEP(MD5_F, a, b, c, d, x[4], 0xf57c0faf, 7);
    MD5_STEP(MD5_F, d, a, b, c, x[5], 0x4787c62a, 12);
    MD5_STEP(MD5_F, c, d, a, b, x[6], 0xa8304613, 17);
    MD5_STEP(MD5_F, b, c, d, a, x[7], 0xfd469501, 22);
    MD5_STEP(MD5_F, a, b, c, d, x[8], 0x698098d8, 7);
    MD5_STEP(MD5_F, d, a, b, c, x[9], 0x8b44f7af, 12);
    MD5_STEP(MD5_F, c, d, a, b, x[10], 0xffff5bb1, 17);
    MD5_STEP(MD5_F, b, c, d, a, x[11], 0x895cd7be, 22);
    MD5_STEP(MD5_F, a, b, c, d, x[12], 0x6b901122, 7);
    MD5_STEP(MD5_F, d, a, b, c, x[13], 0xfd987193, 12);
    MD5_STEP(MD5_F, c, d, a, b, x[14], 0xa679438e, 17);
    MD5_STEP(MD5_F, b, c, d, a, x[15], 0x49b40821, 22);

    // The second round reads word (1 + 5i) mod 16 at step i: 1, 6, 11, 0, 5 and so on.
    MD5_STEP(MD5_G, a, b, c, d, x[1], 0xf61e2562, 5);
    MD5_STEP(MD5_G, d, a, b, c, x[6], 0xc040b340, 9);
    MD5_STEP(MD5_G, c, d, a, b, x[11], 0x265e5a51, 14);
    MD5_STEP(MD5_G, b, c, d, a, x[0], 0xe9b6c7aa, 20);
    MD5_STEP(MD5_G, a, b, c, d, x[5], 0xd62f105d, 5);
    MD5_STEP(MD5_G, d, a, b, c, x[10], 0x02441453, 9);
    MD5_STEP(MD5_G, c, d, a, b, x[15], 0xd8a1e681, 14);
    MD5_STEP(MD5_G, b, c, d, a, x[4], 0xe7d3fbc8, 20);
    MD5_STEP(MD5_G, a, b, c, d, x[9], 0x21e1cde6, 5);
    MD5_STEP(MD5_G, d, a, b, c, x[14], 0xc33707d6, 9);
    MD5_STEP(MD5_G, c, d, a, b, x[3], 0xf4d50d87, 14);
    MD5_STEP(MD5_G, b, c, d, a, x[8], 0x455a14ed, 20);
    MD5_STEP(MD5_G, a, b, c, d, x[13], 0xa9e3e905, 5);
    MD5_STEP(MD5_G, d, a, b, c, x[2], 0xfcefa3f8, 9);
    MD5_STEP(MD5_G, c, d, a, b, x[7], 0x676f02d9, 14);
    MD5_STEP(MD5_G, b, c, d, a, x[12], 0x8d2a4c8a, 20);

    // The third round reads word (5 + 3i) mod 16: 5, 8, 11, 14, 1 and so on.
    MD5_STEP(MD5_H, a, b, c, d, x[5], 0xfffa3942, 4);
    MD5_STEP(MD5_H, d, a, b, c, x[8], 0x8771f681, 11);
    MD5_STEP(MD5_H, c, d, a, b, x[11], 0x6d9d6122, 16);
    MD5_STEP(MD5_H, b, c, d, a, x[14], 0xfde5380c, 23);
    MD5_STEP(MD5_H, a, b, c, d, x[1], 0xa4beea44, 4);
    MD5_STEP(MD5_H, d, a, b, c, x[4], 0x4bdecfa9, 11);
    MD5_STEP(MD5_H, c, d, a, b, x[7], 0xf6bb4b60, 16);
    MD5_STEP(MD5_H, b, c, d, a, x[10], 0xbebfbc70, 23);
    MD5_STEP(MD5_H, a, b, c, d, x[13], 0x289b7ec6, 4);
    MD5_STEP(MD5_H, d, a, b, c, x[0], 0xeaa127fa, 11);
    MD5_STEP(MD5_H, c, d, a, b, x[3], 0xd4ef3085, 16);
    MD5_STEP(MD5_H, b, c, d, a, x[6], 0x04881d05, 23);
    MD5_STEP(MD5_H, a, b, c, d, x[9], 0xd9d4d039, 4);
    MD5_STEP(MD5_H, d, a, b, c, x[12], 0xe6db99e5, 11);
    MD5_STEP(MD5_H, c, d, a, b, x[15], 0x1fa27cf8, 16);
    MD5_STEP(MD5_H, b, c, d, a, x[2], 0xc4ac5665, 23);

    // The fourth round reads word 7i mod 16: 0, 7, 14, 5, 12 and so on.
    MD5_STEP(MD5_I, a, b, c, d, x[0], 0xf4292244, 6);
    MD5_STEP(MD5_I, d, a, b, c, x[7], 0x432aff97, 10);
    MD5_STEP(MD5_I, c, d, a, b, x[14], 0xab9423a7, 15);
    MD5_STEP(MD5_I, b, c, d, a, x[5], 0xfc93a039, 21);
    MD5_STEP(MD5_I, a, b, c, d, x[12], 0x655b59c3, 6);
    MD5_STEP(MD5_I, d, a, b, c, x[3], 0x8f0ccc92, 10);
    MD5_STEP(MD5_I, c, d, a, b, x[10], 0xffeff47d, 15);
    MD5_STEP(MD5_I, b, c, d, a, x[1], 0x85845dd1, 21);
    MD5_STEP(MD5_I, a, b, c, d, x[8], 0x6fa87e4f, 6);
    MD5_STEP(MD5_I, d, a, b, c, x[15], 0xfe2ce6e0, 10);
    MD5_STEP(MD5_I, c, d, a, b, x[6], 0xa3014314, 15);
    MD5_STEP(MD5_I, b, c, d, a, x[13], 0x4e0811a1, 21);
    MD5_STEP(MD5_I, a, b, c, d, x[4], 0xf7537e82, 6);
    MD5_STEP(MD5_I, d, a, b, c, x[11], 0xbd3af235, 10);
    MD5_STEP(MD5_I, c, d, a, b, x[2], 0x2ad7d2bb, 15);
    MD5_STEP(MD5_I, b, c, d, a, x[9], 0xeb86d391, 21);

    // Unsigned additions wrap mod 2^32, as MD5 requires.
    a += aa, b += bb, c += cc, d += dd;
  }
  state[0] = a, state[1] = b, state[2] = c, state[3] = d;
}

}  // namespace

// Each state word gets its own multiple of the seed, added mod 2^32. With seed 1, state[0] becomes
// 0x6745230C. The counts are reset as well, so a used context can start over.
void md5Init(Md5Context* ctx, uint32_t seed) {
  ctx->count[0] = ctx->count[1] = 0;
  ctx->state[0] = 0x67452301u + 11u * seed;
  ctx->state[1] = 0xEFCDAB89u + 71u * seed;
  ctx->state[2] = 0x98BADCFEu + 37u * seed;
  ctx->state[3] = 0x10325476u + 97u * seed;
}

void md5Update(Md5Context* ctx, const void* bytes, size_t length) {
  const uint8_t* in = static_cast<const uint8_t*>(bytes);
  // count[0] holds bits, so shifting by 3 gives bytes and masking with 63 gives the position in
  // the current block. After 100 bytes, count[0] is 800, 800 >> 3 is 100, and 100 & 63 is 36: 36
  // bytes wait in the buffer.
  size_t index = (ctx->count[0] >> 3) & 63;
  // The count is updated before any compression, with the length widened to 64 bits before the
  // shift, so a long input carries into count[1].
  const uint64_t bits = (static_cast<uint64_t>(ctx->count[1]) << 32 | ctx->count[0]) +
                        (static_cast<uint64_t>(length) << 3);
  ctx->count[0] = static_cast<uint32_t>(bits);
  ctx->count[1] = static_cast<uint32_t>(bits >> 32);

  if (index > 0) {  // finish the pending block first
    const size_t take = std::min<size_t>(64 - index, length);
    std::memcpy(ctx->buffer + index, in, take);
    index += take, in += take, length -= take;
    // The input did not fill the block, so all of it is now buffered and nothing else runs.
    if (index < 64) return;
    compress(ctx->state, ctx->buffer, 1);
  }
  // Take 36 buffered bytes and 100 new ones. 28 of the new bytes complete the buffered block, one
  // block of 64 bytes is compressed from the input, and the last 8 bytes are copied to the buffer.
  // With fewer than 64 bytes left, compress does no work.
  compress(ctx->state, in, length / 64);  // whole blocks straight from the input
  in += length & ~size_t{63};
  std::memcpy(ctx->buffer, in, length & 63);
}

void md5Final(Md5Context* ctx) {
  // The length is saved before padding, because md5Update adds the padding's bits to count.
  uint8_t lengthBytes[8];
  for (int i = 0; i < 4; ++i) {
    lengthBytes[i] = static_cast<uint8_t>(ctx->count[0] >> (8 * i));
    lengthBytes[4 + i] = static_cast<uint8_t>(ctx->count[1] >> (8 * i));
  }
  // The padding is a 0x80 byte followed by zeros. Its length brings the position to 56, so the 8
  // length bytes end a block. Position 36 takes 20 padding bytes. Position 60 takes 60, which ends
  // at 56 of the next block. Position 56 takes a full 64.
  static const uint8_t kPadding[64] = {0x80};
  const size_t index = (ctx->count[0] >> 3) & 63;
  md5Update(ctx, kPadding, index < 56 ? 56 - index : 120 - index);
  md5Update(ctx, lengthBytes, 8);
  // Each state word is written low byte first, with state[0] first.
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) ctx->digest[4 * i + k] = static_cast<uint8_t>(ctx->state[i] >> (8 * k));
}

int32_t digestFile(platform::FileSystem& files, const std::string& path, uint32_t seed,
                   Md5Context* context, std::span<uint8_t> buffer, const std::atomic<int>* stop) {
  const std::unique_ptr<platform::FileReader> file = files.openForReading(path);
  if (!file) return 0;
  std::vector<uint8_t> own;
  // With no buffer given, the span points into `own`, which lives until the function returns.
  if (buffer.empty()) {
    own.resize(kDigestReadBufferSize);
    buffer = own;
  }
  md5Init(context, seed);
  uint64_t total = 0;
  // The flag is read before each read, so a stop takes effect after the read that is in progress.
  while (!stop || stop->load(std::memory_order_relaxed) != 1) {
    const size_t got = file->read(buffer.data(), buffer.size());
    // A read of zero bytes ends the loop, whether the file ended or the read failed.
    if (got == 0) break;
    total += got;
    md5Update(context, buffer.data(), got);
  }
  // md5Final also runs after a stop, so the context is always finished once the file is open.
  md5Final(context);
  // The count is a signed 32-bit number; a file of 2 GiB or more still
  // reports a non-zero count so that it is not taken for an empty file.
  return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

}  // namespace scan
