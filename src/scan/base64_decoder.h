// Base64 decoding as the definition database needs it: characters outside the
// alphabet are skipped, "=" is honoured only in the group at the end of the
// input, and an incomplete last group gives nothing.
#pragma once

#include <string>
#include <string_view>

namespace scan {

class Base64Decoder {
 public:
  // Replaces the result with the decoding of `text`.
  void decode(std::string_view text);
  // The decoded bytes as a text, moved out (the decoder is empty afterwards):
  // like every record of the database it ends at its first NUL byte.
  std::string takeResult();
  // The same without a copy, valid until the next decode.
  std::string_view resultView() const { return resultText().bytes; }
  // The same, and whether all of it is ASCII (no byte of 0x80 or above):
  // both found in one pass.
  struct Text {
    std::string_view bytes;
    bool ascii = true;
  };
  Text resultText() const;

 private:
  std::string result_;  // only grows: a smaller result is not zero-filled again
  size_t length_ = 0;    // the bytes of the last result
};

// Convenience: one decoder, one value.
std::string decodeBase64(std::string_view text);

}  // namespace scan
