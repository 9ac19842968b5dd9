// How the quarantine stores a file's bytes: deflated (zlib) and then mixed
// with a fixed key, so that a stored program neither runs nor matches a
// digest or a signature of a scanner. Not a secret: anyone with this code
// reads the bytes back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/file_system.h"

namespace quarantine {

// Streams bytes into a new stored file.
class StoredBytesWriter {
 public:
  explicit StoredBytesWriter(platform::FileWriter& out);
  ~StoredBytesWriter();
  StoredBytesWriter(const StoredBytesWriter&) = delete;
  StoredBytesWriter& operator=(const StoredBytesWriter&) = delete;

  // False when the stored file cannot take them (a full disk, for example).
  [[nodiscard]] bool add(const void* bytes, size_t size);
  // Writes what the compressor still holds; then the writer takes nothing more.
  [[nodiscard]] bool finish();

 private:
  bool drain(int flush);
  struct Stream;
  std::unique_ptr<Stream> stream_;
  platform::FileWriter& out_;
  uint64_t written_ = 0;  // stored bytes so far: the key's position
  bool failed_ = false;
};

// Reads the original bytes back from a stored file.
class StoredBytesReader {
 public:
  explicit StoredBytesReader(platform::FileReader& in);
  ~StoredBytesReader();
  StoredBytesReader(const StoredBytesReader&) = delete;
  StoredBytesReader& operator=(const StoredBytesReader&) = delete;

  // Exactly `size` original bytes into `buffer`; false when the stored file
  // ends early or is damaged.
  [[nodiscard]] bool read(void* buffer, size_t size);

 private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
  platform::FileReader& in_;
  std::vector<uint8_t> input_;
  uint64_t consumed_ = 0;  // stored bytes read so far: the key's position
  bool failed_ = false;
};

}  // namespace quarantine
