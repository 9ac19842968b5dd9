/*
 * Pure checks and parsers for the update path. versionNumberText and versionParts turn "Version"
 * texts into numbers. isCompleteDownload and the isUsable checks decide whether fetched bytes may
 * be used. parseSignatureFile and signedMessage split a detached signature into the name, version
 * and r||s that are checked against signedMessage's output. isSafeFileName keeps the update
 * program's name inside the program folder.
 */
#include "update/update_rules.h"

#include <algorithm>
#include <array>
#include <vector>

#include "common/text.h"
#include "scan/ini_file.h"

namespace update {

// "Torvane (2026.12.10)" gives "2026.12.10", and "2026" with no parenthesis stays "2026"; text
// after the closing parenthesis is kept.
std::string versionNumberText(std::string_view versionText) {
  const size_t open = versionText.find('(');
  const std::string_view rest = open == std::string_view::npos ? versionText : versionText.substr(open + 1);
  std::string number;
  for (char c : rest)
    if (c != ')') number += c;
  return number;
}

int versionNumber(std::string_view numberText) { return text::atoiLike(numberText); }

bool isUpdateAvailable(int local, int server) { return local < server; }

UpdateAnswer parseUpdateAnswer(std::string text) {
  const scan::IniFile ini(std::move(text));
  UpdateAnswer answer;
  answer.serverVersion = text::atoiLike(ini.value("DBINFO", "Version"));
  answer.url = std::string(ini.value("DOWN", "URL"));
  answer.name = std::string(ini.value("DOWN", "NAME"));
  answer.sha256 = text::toUpperAscii(text::trim(ini.value("DOWN", "SHA256")));
  return answer;
}

bool isSafeFileName(std::string_view name) {
  // Empty, "." and ".." are refused before the character scan, because they hold no forbidden
  // characters.
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
        c == '>' || c == '|')
      return false;
  }
  // Windows drops trailing dots and blanks, so "a.exe." would be "a.exe".
  if (name.back() == '.' || name.back() == ' ') return false;
  // The device test uses the part before the first dot, upper-cased and trimmed, so "nul.txt" and
  // "Con .log" are both refused.
  const std::string stem = text::toUpperAscii(name.substr(0, name.find('.')));
  std::string base = text::trim(stem);
  static constexpr std::array<const char*, 6> kDevices = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* device : kDevices)
    if (base == device) return false;
  // Only exactly four characters match: "COM1" and "lpt9.x" are refused, while "COM10" and "COMX"
  // pass.
  if (base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '0' &&
      base[3] <= '9')
    return false;
  return true;
}

bool isCompleteDownload(const Download& d) {
  if (!d.transportOk || d.status != 200 || d.cutShort || d.body.empty()) return false;
  // A missing Content-Length is accepted; when the header is present, the body must have exactly
  // that many bytes.
  return !d.contentLength || *d.contentLength == d.body.size();
}

bool isUsableDatabase(std::string text) {
  const scan::IniFile ini(std::move(text));
  const std::string count = text::trim(ini.value("TotalCount", "Count"));
  // Count must be digits only after trimming: "12" passes, while "", "-1" and "1 2" fail.
  return ini.has("DBINFO", "Version") && !count.empty() && count.find_first_not_of("0123456789") == count.npos;
}

bool isUsableKillbitList(std::string text) {
  const scan::IniFile ini(std::move(text));
  const std::string count = text::trim(ini.value("TotalCount", "Count"));
  return !count.empty() && count.find_first_not_of("0123456789") == count.npos;
}

std::string hexUpper(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    hex += kDigits[u >> 4];
    hex += kDigits[u & 15];
  }
  return hex;
}

namespace {

std::optional<std::string> hexBytes(std::string_view text) {
  // An odd number of digits is refused, because each byte needs two digits; 128 digits give 64
  // bytes.
  if (text.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (size_t i = 0; i < text.size(); i += 2) {
    int value = 0;
    for (char c : text.substr(i, 2)) {
      value <<= 4;
      if (c >= '0' && c <= '9') value |= c - '0';
      else if (c >= 'a' && c <= 'f') value |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') value |= c - 'A' + 10;
      else return std::nullopt;
    }
    bytes += static_cast<char>(value);
  }
  return bytes;
}

// The value of the line "key=value" at `*rest`, which moves past the line.
std::optional<std::string_view> takeLine(std::string_view* rest, std::string_view key) {
  const size_t end = rest->find('\n');
  // Only a line that ends with '\n' counts, so the signature line also needs a line end.
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view line = rest->substr(0, end);
  rest->remove_prefix(end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // The key must be followed directly by '=', so "names=x" does not match "name".
  if (!line.starts_with(key) || line.size() == key.size() || line[key.size()] != '=') return std::nullopt;
  return line.substr(key.size() + 1);
}

std::vector<int> versionParts(std::string_view versionText) {
  std::vector<int> parts;
  const std::string number = versionNumberText(versionText);
  size_t at = 0;
  while (at < number.size()) {
    // A missing '.' gives npos, which is capped at the size, so the last part runs to the end;
    // "2026.12" gives parts 2026 and 12.
    const size_t end = std::min(number.find('.', at), number.size());
    parts.push_back(text::atoiLike(std::string_view(number).substr(at, end - at)));
    at = end + 1;
  }
  return parts;
}

}  // namespace

std::optional<DetachedSignature> parseSignatureFile(std::string_view text) {
  std::string_view rest = text;
  const auto name = takeLine(&rest, "name");
  const auto version = name ? takeLine(&rest, "version") : std::nullopt;
  const auto signature = version ? takeLine(&rest, "signature") : std::nullopt;
  // Lines must come in the order name, version, signature, each one once, with nothing after the
  // third; an empty name is refused.
  if (!signature || !rest.empty() || name->empty()) return std::nullopt;
  // At most nine digits means the value is at most 999999999 (kMaxPublicationVersion), so it fits
  // in uint32_t and stoul cannot throw.
  if (version->empty() || version->size() > 9 || version->find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  auto rs = signature->size() == 128 ? hexBytes(*signature) : std::nullopt;
  if (!rs) return std::nullopt;
  DetachedSignature parsed;
  parsed.name = std::string(*name);
  parsed.version = static_cast<uint32_t>(std::stoul(std::string(*version)));
  parsed.rs = std::move(*rs);
  return parsed;
}

std::string signedMessage(std::string_view name, uint32_t version, std::string_view bytes) {
  // For "torvane.ini" at version 2027, the message starts with "name=torvane.ini\nversion=2027\n"
  // and then the file's bytes follow unchanged.
  std::string message = "name=" + std::string(name) + "\nversion=" + std::to_string(version) + "\n";
  message.append(bytes);
  return message;
}

int compareDatabaseVersions(std::string_view a, std::string_view b) {
  const std::vector<int> left = versionParts(a), right = versionParts(b);
  for (size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
    // Missing parts count as 0, so "2026.12" equals "2026.12.0", and "2026.9" is lower than
    // "2026.10" because the parts compare as numbers.
    const int l = i < left.size() ? left[i] : 0, r = i < right.size() ? right[i] : 0;
    if (l != r) return l < r ? -1 : 1;
  }
  return 0;
}

}  // namespace update
