#include "scan/ini_file.h"

#include "common/byte_scan.h"
#include "common/text.h"

#include <algorithm>
#include <bit>

namespace scan {
namespace {

// The profile reader's blanks: white space and the DOS end-of-file mark.
bool isBlank(char c) {
  constexpr uint64_t kBlanks = 1ull << ' ' | 1ull << '\t' | 1ull << '\v' | 1ull << '\f' | 1ull << '\r' |
                               1ull << '\n' | 1ull << 0x1A;
  const unsigned char u = static_cast<unsigned char>(c);
  return u <= ' ' && (kBlanks >> u & 1) != 0;
}

std::string_view trimStart(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view trimEnd(std::string_view s) {
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view trimBlanks(std::string_view s) { return trimEnd(trimStart(s)); }


uint32_t keyHash(std::string_view key) { return static_cast<uint32_t>(text::caseBlindHash(key) >> 16); }

// The slot is chosen by the low bits, which the hash's final mix fills.
uint32_t sectionHash(std::string_view name) { return static_cast<uint32_t>(text::caseBlindHash(name)); }

uint32_t bigSlotHash(uint32_t section, uint32_t key) {
  return (section * 0x9E3779B1u) ^ key;
}

// The position of the first "=" in a line, or its size: eight bytes at a
// step (keys are short, so it is nearly always in the first or second).
size_t equalsSign(std::string_view line) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighBits = 0x8080808080808080ull;
  size_t i = 0;
  for (; i + 8 <= line.size(); i += 8) {
    const uint64_t x = text::wordAt(line.data() + i) ^ ('=' * kOnes);
    // The lowest marked byte is the first "=" (a borrow only runs upwards).
    if (const uint64_t hits = (x - kOnes) & ~x & kHighBits; hits != 0)
      return i + static_cast<size_t>(std::countr_zero(hits)) / 8;
  }
  while (i < line.size() && line[i] != '=') ++i;
  return i;
}

// Names and values end at a NUL, as the C strings the reader compares.
std::string_view untilNul(std::string_view s) {
  const size_t nul = bytescan::find(s, '\0');
  return nul == std::string_view::npos ? s : s.substr(0, nul);
}

// Byte length of the first `chars` characters of CP949 text (a lead byte
// takes the byte after it), and the number of characters it holds.
struct Cp949Prefix {
  size_t bytes = 0;
  size_t chars = 0;
  size_t lastCharBytes = 0;
};
Cp949Prefix cp949Prefix(std::string_view s, size_t chars) {
  Cp949Prefix p;
  while (p.bytes < s.size() && p.chars < chars) {
    const unsigned char c = static_cast<unsigned char>(s[p.bytes]);
    p.lastCharBytes = c >= 0x81 && c <= 0xFE && p.bytes + 1 < s.size() ? 2 : 1;
    p.bytes += p.lastCharBytes;
    ++p.chars;
  }
  return p;
}

// What a profile-string read with a buffer of kMaxValueBytes + 1 returns for
// a stored value: a matching pair of quotes (single or double) is dropped,
// the text is cut to what the buffer holds (in characters, then in bytes for
// the ANSI form) and, when the closing quote would not have fitted, the
// reader still drops the last character it kept.
std::string_view profileText(std::string_view v, size_t maxBytes) {
  bool quoted = false;
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    quoted = true;
    v.remove_prefix(1);
  }
  if (v.size() <= maxBytes) return quoted ? v.substr(0, v.size() - 1) : v;
  // The buffer holds maxBytes characters and the NUL.
  const size_t bufferChars = maxBytes + 1;
  const Cp949Prefix all = cp949Prefix(v, bufferChars + 1);
  Cp949Prefix kept = cp949Prefix(v, maxBytes);
  if (quoted && all.chars <= bufferChars) kept.bytes -= kept.lastCharBytes;
  const std::string_view wide = v.substr(0, kept.bytes);
  if (wide.size() <= maxBytes) return wide;
  // The ANSI form: at most maxBytes bytes, no half character.
  size_t bytes = 0;
  while (bytes < wide.size()) {
    const size_t next = bytes + cp949Prefix(wide.substr(bytes), 1).bytes;
    if (next > maxBytes) break;
    bytes = next;
  }
  return wide.substr(0, bytes);
}

}  // namespace

size_t IniFile::slotOf(std::string_view name, uint32_t hash) const {
  const size_t mask = sectionSlots_.size() - 1;
  size_t i = hash & mask;
  for (; sectionSlots_[i].index != kEmpty; i = (i + 1) & mask) {
    const SectionSlot& slot = sectionSlots_[i];
    if (slot.hash == hash && text::equalsIgnoreCaseAscii(nameOf(sections_[slot.index]), name)) break;
  }
  return i;
}

uint32_t IniFile::findSection(std::string_view name) const {
  if (sectionSlots_.empty()) return kEmpty;
  return sectionSlots_[slotOf(name, sectionHash(name))].index;
}

// The sections in the order they appeared, each name once: a section that
// appears again is dropped with its entries (lookups find the first). The
// slots are read at random, so each is asked for a few sections ahead: the
// memory fetches overlap instead of coming one after another.
void IniFile::indexSections(const std::vector<uint32_t>& hashes) {
  size_t slots = 64;
  while (slots < sections_.size() * 2) slots *= 2;
  sectionSlots_.assign(slots, SectionSlot{});
  const size_t mask = slots - 1;
  constexpr size_t kAhead = 16;
  uint32_t kept = 0;
  for (size_t s = 0; s < sections_.size(); ++s) {
    if (s + kAhead < hashes.size()) __builtin_prefetch(&sectionSlots_[hashes[s + kAhead] & mask]);
    const size_t i = slotOf(nameOf(sections_[s]), hashes[s]);
    if (sectionSlots_[i].index != kEmpty) continue;
    sections_[kept] = sections_[s];
    sectionSlots_[i] = SectionSlot{hashes[s], kept++};
  }
  sections_.resize(kept);
}

// A hash table over the entries of the sections with many keys, so that no
// lookup walks a long section. Only the first of equal keys is entered.
void IniFile::indexBigSections() {
  size_t bigEntries = 0;
  for (const Section& section : sections_)
    if (section.count > kLinearKeys) bigEntries += section.count;
  if (bigEntries == 0) return;
  size_t slots = 64;
  while (slots < bigEntries * 2) slots *= 2;
  bigSlots_.assign(slots, BigEntrySlot{});
  const size_t mask = slots - 1;
  for (uint32_t s = 0; s < sections_.size(); ++s) {
    const Section& section = sections_[s];
    if (section.count <= kLinearKeys) continue;
    for (uint32_t e = section.first; e < section.first + section.count; ++e) {
      const uint32_t hash = bigSlotHash(s, keyHash(keyOf(entries_[e])));
      size_t i = hash & mask;
      bool duplicate = false;
      for (; bigSlots_[i].entry != kEmpty; i = (i + 1) & mask) {
        const BigEntrySlot& slot = bigSlots_[i];
        if (slot.hash == hash && slot.entry >= section.first &&
            slot.entry < section.first + section.count &&
            text::equalsIgnoreCaseAscii(keyOf(entries_[slot.entry]), keyOf(entries_[e]))) {
          duplicate = true;
          break;
        }
      }
      if (!duplicate) bigSlots_[i] = BigEntrySlot{hash, e};
    }
  }
}

IniFile::SectionId IniFile::section(std::string_view name) const {
  name = trimBlanks(name);
  return findSection(name);
}

const IniFile::Entry* IniFile::findEntry(SectionId index, std::string_view key) const {
  if (index >= sections_.size()) return nullptr;
  const Section& section = sections_[index];
  if (section.count <= kLinearKeys) {
    // The first of equal keys in file order wins.
    for (uint32_t e = section.first; e < section.first + section.count; ++e) {
      const Entry& entry = entries_[e];
      if (entry.keyLength == key.size() && text::equalsIgnoreCaseAscii(keyOf(entry), key)) return &entry;
    }
    return nullptr;
  }
  const uint32_t slotHash = bigSlotHash(index, keyHash(key));
  const size_t mask = bigSlots_.size() - 1;
  for (size_t i = slotHash & mask;; i = (i + 1) & mask) {
    const BigEntrySlot& slot = bigSlots_[i];
    if (slot.entry == kEmpty) return nullptr;
    if (slot.hash == slotHash && slot.entry >= section.first &&
        slot.entry < section.first + section.count &&
        text::equalsIgnoreCaseAscii(keyOf(entries_[slot.entry]), key))
      return &entries_[slot.entry];
  }
}

IniFile::IniFile(std::string text)
    : text_(std::make_unique<const std::string>(std::move(text))) {
  parse();
}

IniFile IniFile::load(platform::FileSystem& files, const std::string& path, bool* found) {
  std::string bytes;
  const bool ok = platform::readWholeFile(files, path, &bytes);
  if (found) *found = ok;
  return IniFile(std::move(bytes));
}

// Reads as the platform's profile reader does: lines end at any run of CR and
// LF; a header is "[" up to the line's last "]" (a line with no "]" after its
// "[" is an entry); names and values are trimmed of blanks and end at a NUL;
// entries before the first header belong to the section named ""; a section
// that appears again is not read again (lookups find its first occurrence).
void IniFile::parse() {
  std::string_view all = *text_;
  // Offsets are 32-bit; no real database comes near 4 GiB.
  if (all.size() > 0xFFFFFFFFu) return;
  if (all.substr(0, 3) == "\xEF\xBB\xBF") {
    // A UTF-8 file: its text is read as UTF-8 and answered in CP949.
    text_ = std::make_unique<const std::string>(text::utf8ToCp949(all.substr(3)));
    all = *text_;
  }
  const char* base = text_->data();
  // Every line may be an entry and every "[" may open a section: the arrays
  // are sized once. Names and values end at a NUL; a file without one (every
  // real database) need not be searched for it line by line.
  const auto [newlines, brackets, nuls] = bytescan::countEach(all, {'\n', '[', '\0'});
  const bool hasNul = nuls > 0;
  const size_t lines = newlines + 1;
  entries_.reserve(lines);
  // Lines that open with "[" need not be sections; a hostile file of them
  // gets no more than a large real database would.
  const size_t headers = std::min<size_t>({brackets + 1, lines, 1 << 20});
  sections_.reserve(headers);
  // Every header opens a section here, its name's hash kept; which of them
  // repeat an earlier one is found afterwards, all at once (indexSections).
  std::vector<uint32_t> hashes;
  hashes.reserve(headers);
  const auto open = [&](std::string_view name) {
    sections_.push_back(Section{static_cast<uint32_t>(names_.size()), static_cast<uint32_t>(name.size()),
                                static_cast<uint32_t>(entries_.size()), 0});
    names_.append(name);
    hashes.push_back(sectionHash(name));
  };
  open({});
  bytescan::ForwardFinder lineEnds(all, '\n', '\r');
  size_t pos = 0;
  while (pos < all.size()) {
    const size_t end = lineEnds.next(pos, all.size());
    const std::string_view line = trimBlanks(all.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty()) continue;
    if (line.front() == '[') {
      const size_t close = line.rfind(']');
      if (close != std::string_view::npos && close > 0) {
        std::string_view name = trimBlanks(line.substr(1, close - 1));
        if (hasNul) name = untilNul(name);
        open(name);
        continue;
      }
    }
    const size_t eq = equalsSign(line);
    std::string_view key = trimEnd(line.substr(0, eq));
    std::string_view value = eq == line.size() ? line.substr(eq) : trimStart(line.substr(eq + 1));
    if (hasNul) {
      key = untilNul(key);
      value = untilNul(value);
    }
    ++sections_.back().count;
    entries_.push_back(Entry{static_cast<uint32_t>(key.data() - base), static_cast<uint32_t>(value.data() - base),
                             static_cast<uint32_t>(value.size()), static_cast<uint32_t>(key.size())});
  }
  indexSections(hashes);
  indexBigSections();
}

std::string_view IniFile::value(std::string_view sectionName, std::string_view key) const {
  return value(section(sectionName), key);
}

std::string_view IniFile::value(SectionId section, std::string_view key) const {
  const Entry* entry = findEntry(section, trimBlanks(key));
  return entry ? valueOf(*entry) : std::string_view{};
}

std::string_view IniFile::quotedOrLongValue(std::string_view stored) {
  return profileText(stored, kMaxValueBytes);
}


int IniFile::count(std::string_view sectionName, std::string_view key) const {
  return text::atoiLike(value(sectionName, key));
}

int IniFile::count(SectionId section, std::string_view key) const {
  return text::atoiLike(value(section, key));
}

bool IniFile::has(std::string_view sectionName, std::string_view key) const {
  return findEntry(section(sectionName), trimBlanks(key)) != nullptr;
}

int IniFile::indexAfter(std::string_view name, std::string_view prefix) {
  if (name.size() <= prefix.size() || name.size() > prefix.size() + 9) return 0;
  // The number first: walks over every section ask this of many names that
  // share a longer prefix ("TorvaneMD5..." asked for "Torvane").
  const std::string_view digits = name.substr(prefix.size());
  if (digits.front() == '0') return 0;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return text::equalsIgnoreCaseAscii(name.substr(0, prefix.size()), prefix) ? n : 0;
}

namespace {

std::vector<int> ascendingDistinct(std::vector<int> numbers) {
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

}  // namespace

// Section names are distinct, so are their numbers.
std::vector<std::pair<int, IniFile::SectionId>> IniFile::numberedSectionPairs(std::string_view prefix,
                                                                             int limit) const {
  std::vector<std::pair<int, SectionId>> numbered;
  for (SectionId s = 0; s < sections_.size(); ++s)
    if (const int n = indexAfter(nameOf(sections_[s]), prefix); n > 0 && n <= limit) numbered.emplace_back(n, s);
  // A database written in order needs no sorting.
  if (!std::is_sorted(numbered.begin(), numbered.end())) std::sort(numbered.begin(), numbered.end());
  return numbered;
}

std::vector<int> IniFile::sectionNumbers(std::string_view prefix, int limit) const {
  std::vector<int> numbers;
  for (const auto& [n, id] : numberedSectionPairs(prefix, limit)) numbers.push_back(n);
  return numbers;
}

std::vector<IniFile::SectionId> IniFile::numberedSections(std::string_view prefix, int limit) const {
  std::vector<SectionId> ids;
  for (const auto& [n, id] : numberedSectionPairs(prefix, limit)) ids.push_back(id);
  return ids;
}

std::vector<int> IniFile::keyNumbers(SectionId index, std::string_view prefix, int limit) const {
  std::vector<int> numbers;
  if (index >= sections_.size()) return numbers;
  const Section& section = sections_[index];
  for (uint32_t e = section.first; e < section.first + section.count; ++e)
    if (const int n = indexAfter(keyOf(entries_[e]), prefix); n > 0 && n <= limit) numbers.push_back(n);
  return ascendingDistinct(std::move(numbers));
}

int IniFile::highestSectionIndex(std::string_view prefix) const {
  int highest = 0;
  for (const Section& section : sections_) highest = std::max(highest, indexAfter(nameOf(section), prefix));
  return highest;
}

int IniFile::highestKeyIndex(std::string_view sectionName, std::string_view prefix) const {
  return highestKeyIndex(section(sectionName), prefix);
}

int IniFile::highestKeyIndex(SectionId index, std::string_view prefix) const {
  if (index >= sections_.size()) return 0;
  const Section& section = sections_[index];
  int highest = 0;
  for (uint32_t e = section.first; e < section.first + section.count; ++e)
    highest = std::max(highest, indexAfter(keyOf(entries_[e]), prefix));
  return highest;
}

}  // namespace scan
