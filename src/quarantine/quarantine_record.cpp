/*
 * Turns a QuarantineRecord into the text stored beside an item, and back. recordText writes a
 * header line, one key=value line per field, one tab-separated line per stored piece, and a
 * closing end line. parseRecord accepts the text only when both the header and the end line are
 * present, so a record cut short by a kill or a full disk reads as no record at all. Free-text
 * fields pass through escape on the way out and unescape on the way in, so a tab or line end
 * inside a value never splits a line.
 */
#include "quarantine/quarantine_record.h"

#include <charconv>
#include <cstdio>

#include "common/text.h"

namespace quarantine {
namespace {

constexpr std::string_view kHeader = "torvane-quarantine 1";
constexpr std::string_view kEnd = "end";

// Any byte below 0x20 and "%" as %XX: a field never holds a tab or a line end.
std::string escape(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (const char c : raw) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || c == '%') {
      char hex[4];
      // %02X always gives two upper-case digits, so each escape is exactly three characters, which
      // unescape relies on; hex holds those three plus the terminator. A tab (0x09), for example,
      // becomes %09 and a percent becomes %25.
      std::snprintf(hex, sizeof hex, "%%%02X", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // A percent needs two more characters after it. A "%4" at the end of the text, or a non-hex
    // digit, makes the whole field invalid, and the record with it.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexDigit(text[i + 1]), low = hexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    // Skips the two digits just read; the loop's ++i then moves past them to the next character.
    i += 2;
  }
  return out;
}

template <typename Number>
bool parseNumber(std::string_view text, Number* out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *out);
  // Rejects trailing text as well as out-of-range values. For example, "12x" or a number too large
  // for Number both give false, and an empty field fails because no digit is parsed.
  return error == std::errc() && end == text.data() + text.size();
}

// Indexed by StoredPiece::Type, so its order must stay Folder, File, Key, Value; parsePiece turns
// the name back into the index by searching this array.
constexpr std::string_view kPieceTypes[] = {"folder", "file", "key", "value"};

std::string pieceLine(const StoredPiece& p) {
  std::string line = "piece=";
  line += kPieceTypes[static_cast<int>(p.type)];
  // Ten fields follow the type name in a fixed order, which parsePiece reads by position:
  // relative, attributes, created, accessed, written, size, md5, value name, value type, data. The
  // md5 is written unescaped.
  for (const std::string& field :
       {escape(p.relative), std::to_string(p.attributes), std::to_string(p.times.created),
        std::to_string(p.times.accessed), std::to_string(p.times.written), std::to_string(p.size),
        p.md5, escape(p.valueName), std::to_string(p.valueType), escape(p.data)}) {
    line += '\t';
    line += field;
  }
  return line;
}

std::optional<StoredPiece> parsePiece(std::string_view text) {
  const std::vector<std::string> f = text::split(text, '\t');
  // Eleven fields means the type name plus the ten that pieceLine writes. Any other count rejects
  // the piece.
  if (f.size() != 11) return std::nullopt;
  StoredPiece p;
  int type = -1;
  for (int t = 0; t < 4; ++t)
    if (f[0] == kPieceTypes[t]) type = t;
  if (type < 0) return std::nullopt;
  p.type = static_cast<StoredPiece::Type>(type);
  const auto relative = unescape(f[1]), valueName = unescape(f[8]), data = unescape(f[10]);
  if (!relative || !valueName || !data || !parseNumber(f[2], &p.attributes) ||
      !parseNumber(f[3], &p.times.created) || !parseNumber(f[4], &p.times.accessed) ||
      !parseNumber(f[5], &p.times.written) || !parseNumber(f[6], &p.size) ||
      !parseNumber(f[9], &p.valueType))
    return std::nullopt;
  p.relative = *relative;
  p.md5 = f[7];
  p.valueName = *valueName;
  p.data = *data;
  return p;
}

// Indexed by ItemKind, so its order must match the enum: File, Folder, RegistryValue, RegistryKey.
constexpr std::string_view kKinds[] = {"file", "folder", "value", "key"};

}  // namespace

std::string_view kindText(ItemKind kind) {
  switch (kind) {
    case ItemKind::File: return "파일";
    case ItemKind::Folder: return "폴더";
    case ItemKind::RegistryValue: return "레지값";
    case ItemKind::RegistryKey: return "레지키";
  }
  // Reached only for a value outside the enum.
  return "";
}

std::string recordText(const QuarantineRecord& r) {
  std::string out(kHeader);
  out += '\n';
  const auto line = [&](std::string_view key, const std::string& value) {
    out += key;
    out += '=';
    out += escape(value);
    out += '\n';
  };
  line("id", r.id);
  line("time", std::to_string(r.time));
  line("name", r.name);
  line("type", r.type);
  line("location", r.location);
  line("kind", std::string(kKinds[static_cast<int>(r.kind)]));
  line("path", r.path);
  line("root", r.root);
  line("view", r.view);
  line("key", r.keyPath);
  line("value", r.valueName);
  line("size", std::to_string(r.size));
  line("md5", r.md5);
  for (const StoredPiece& piece : r.pieces) {
    out += pieceLine(piece);
    out += '\n';
  }
  out += kEnd;
  out += '\n';
  return out;
}

std::optional<QuarantineRecord> parseRecord(std::string_view text) {
  std::vector<std::string> lines = text::split(text, '\n');
  if (lines.size() < 2 || lines.front() != kHeader) return std::nullopt;
  // Text from recordText ends in a line end, which can leave an empty last line; it is dropped
  // before the end line is checked.
  if (lines.back().empty()) lines.pop_back();
  if (lines.back() != kEnd) return std::nullopt;  // cut short
  QuarantineRecord r;
  std::string kind;
  // Walks the lines between the header and the end line. Keys it does not know are skipped, so a
  // record with an extra field still parses.
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    const std::string& l = lines[i];
    const size_t eq = l.find('=');
    if (eq == std::string::npos) return std::nullopt;
    const std::string_view key = std::string_view(l).substr(0, eq);
    const std::string_view rest = std::string_view(l).substr(eq + 1);
    if (key == "piece") {
      auto piece = parsePiece(rest);
      if (!piece) return std::nullopt;
      r.pieces.push_back(std::move(*piece));
      continue;
    }
    const auto value = unescape(rest);
    if (!value) return std::nullopt;
    if (key == "id") r.id = *value;
    else if (key == "time") { if (!parseNumber(std::string_view(*value), &r.time)) return std::nullopt; }
    else if (key == "name") r.name = *value;
    else if (key == "type") r.type = *value;
    else if (key == "location") r.location = *value;
    else if (key == "kind") kind = *value;
    else if (key == "path") r.path = *value;
    else if (key == "root") r.root = *value;
    else if (key == "view") r.view = *value;
    else if (key == "key") r.keyPath = *value;
    else if (key == "value") r.valueName = *value;
    else if (key == "size") { if (!parseNumber(std::string_view(*value), &r.size)) return std::nullopt; }
    else if (key == "md5") r.md5 = *value;
  }
  bool known = false;
  for (int k = 0; k < 4; ++k)
    if (kind == kKinds[k]) {
      r.kind = static_cast<ItemKind>(k);
      known = true;
    }
  // A record whose kind is missing or unknown, or whose id is empty, is rejected. Every other
  // field may be absent and then keeps its default.
  if (!known || r.id.empty()) return std::nullopt;
  return r;
}

}  // namespace quarantine
