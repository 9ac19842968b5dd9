/*
 * Streams a file's bytes through zlib's deflate into a stored file and back through inflate,
 * mixing each stored byte with a repeating 16-byte key chosen by the byte's position in the stored
 * file. A writer takes any number of add calls of any size, then one finish. A reader's read calls
 * take back exactly the original bytes, in order. Both keep a running count of stored bytes, so
 * the key lines up across chunk boundaries.
 */
#include "quarantine/stored_bytes.h"

#include <zlib.h>

#include <array>

namespace quarantine {
namespace {

constexpr size_t kChunk = 64 * 1024;
constexpr std::array<uint8_t, 16> kKey = {0x5A, 0xC3, 0x17, 0x9E, 0x61, 0xB4, 0x2D, 0xF0,
                                          0x88, 0x3B, 0xD5, 0x46, 0xE9, 0x72, 0x0C, 0xA7};

void mix(uint8_t* bytes, size_t size, uint64_t position) {
  // The key byte depends on the absolute position, not on the chunk: mixing 100 bytes at position
  // 10 uses key bytes 10 to 15, then 0 onward. Since XOR undoes itself, the same call reverses it.
  for (size_t i = 0; i < size; ++i) bytes[i] ^= kKey[(position + i) % kKey.size()];
}

}  // namespace

struct StoredBytesWriter::Stream {
  z_stream z{};
  std::array<uint8_t, kChunk> output{};
  bool ready = false;
};

StoredBytesWriter::StoredBytesWriter(platform::FileWriter& out)
    : stream_(std::make_unique<Stream>()), out_(out) {
  stream_->ready = deflateInit(&stream_->z, Z_DEFAULT_COMPRESSION) == Z_OK;
  failed_ = !stream_->ready;
}

StoredBytesWriter::~StoredBytesWriter() {
  if (stream_->ready) deflateEnd(&stream_->z);
}

bool StoredBytesWriter::drain(int flush) {
  z_stream& z = stream_->z;
  int result = Z_OK;
  do {
    z.next_out = stream_->output.data();
    z.avail_out = static_cast<uInt>(stream_->output.size());
    result = deflate(&z, flush);
    // Only a stream error fails here; a buffer error, meaning no progress was possible, is not
    // treated as a failure.
    if (result == Z_STREAM_ERROR) return false;
    const size_t produced = stream_->output.size() - z.avail_out;
    mix(stream_->output.data(), produced, written_);
    if (produced > 0 && !out_.write(stream_->output.data(), produced)) return false;
    written_ += produced;
  } while (z.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
  return true;
}

bool StoredBytesWriter::add(const void* bytes, size_t size) {
  const auto* next = static_cast<const uint8_t*>(bytes);
  while (!failed_ && size > 0) {
    // avail_in is an unsigned int, so input goes to zlib in pieces of at most 64 KiB each.
    const size_t part = size < kChunk ? size : kChunk;
    stream_->z.next_in = const_cast<Bytef*>(next);
    stream_->z.avail_in = static_cast<uInt>(part);
    failed_ = !drain(Z_NO_FLUSH);
    next += part;
    size -= part;
  }
  return !failed_;
}

bool StoredBytesWriter::finish() {
  if (!failed_) {
    stream_->z.next_in = nullptr;
    stream_->z.avail_in = 0;
    failed_ = !drain(Z_FINISH);
  }
  return !failed_;
}

struct StoredBytesReader::Stream {
  z_stream z{};
  bool ready = false;
  bool ended = false;
};

StoredBytesReader::StoredBytesReader(platform::FileReader& in)
    : stream_(std::make_unique<Stream>()), in_(in), input_(kChunk) {
  stream_->ready = inflateInit(&stream_->z) == Z_OK;
  failed_ = !stream_->ready;
}

StoredBytesReader::~StoredBytesReader() {
  if (stream_->ready) inflateEnd(&stream_->z);
}

bool StoredBytesReader::read(void* buffer, size_t size) {
  z_stream& z = stream_->z;
  z.next_out = static_cast<Bytef*>(buffer);
  while (!failed_ && size > 0) {
    const size_t part = size < kChunk ? size : kChunk;
    z.avail_out = static_cast<uInt>(part);
    while (!failed_ && z.avail_out > 0) {
      if (z.avail_in == 0) {
        // Once the compressed stream has ended, nothing more is read, so asking for more original
        // bytes fails.
        const size_t got = stream_->ended ? 0 : in_.read(input_.data(), input_.size());
        if (got == 0) {
          failed_ = true;  // the stored bytes end before the original's
          break;
        }
        mix(input_.data(), got, consumed_);
        consumed_ += got;
        z.next_in = input_.data();
        z.avail_in = static_cast<uInt>(got);
      }
      const int result = inflate(&z, Z_NO_FLUSH);
      if (result == Z_STREAM_END) stream_->ended = true;
      // Reaching the stream's end counts as success only when it also filled the requested bytes;
      // an earlier end, or any error, fails the read.
      if (result != Z_OK && !(result == Z_STREAM_END && z.avail_out == 0)) failed_ = true;
    }
    size -= part;
  }
  return !failed_;
}

}  // namespace quarantine
