/*
 * Keeps removed files, folders, registry values and keys in numbered item folders below the
 * quarantine folder, each with a "data" file of stored bytes and a "record" text. take checks that
 * the original exists, claims an id, and has storeItem write the data, the record and a "removing"
 * mark under a ".part" name before a final rename. removeOriginal then deletes only the pieces
 * that still match what was stored. When that fails, settle puts them back. restore writes the
 * pieces back and drops the item. The ".part" suffix and the "removing" and "restoring" marks let
 * recover finish or undo work that was cut short. Public operations keep the result of hold()
 * alive for their whole run.
 */
#include "quarantine/quarantine.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <ctime>

#include "common/text.h"
#include "common/windows_path.h"
#include "quarantine/stored_bytes.h"
#include "scan/md5.h"

namespace quarantine {
namespace {

constexpr const char* kRecordName = "record";
constexpr const char* kDataName = "data";
// Empty marker files. "removing" means the original may still have to be deleted; "restoring"
// means a restore was under way. recover acts on each of them.
constexpr const char* kRemovingMark = "removing";
constexpr const char* kRestoringMark = "restoring";
// A folder with this suffix is either not yet complete or being dropped; recover deletes any such
// folder.
constexpr std::string_view kPartSuffix = ".part";
// A restore writes into the original path plus this suffix and the id, then renames the result
// into place.
constexpr std::string_view kRestoreSuffix = ".~tvq";
constexpr size_t kCopyBuffer = 256 * 1024;
// 64 MiB, the largest buffer readValue tries.
constexpr size_t kLargestValue = size_t{64} << 20;

using platform::RootKey;

// Records store these texts, and rootOf maps them back. An unknown name gives nullopt, and the
// registry steps then fail or are skipped.
constexpr std::array<std::pair<RootKey, std::string_view>, 4> kRoots = {{
    {RootKey::LocalMachine, "HKEY_LOCAL_MACHINE"},
    {RootKey::CurrentUser, "HKEY_CURRENT_USER"},
    {RootKey::ClassesRoot, "HKEY_CLASSES_ROOT"},
    {RootKey::Users, "HKEY_USERS"},
}};

std::string rootName(RootKey root) {
  for (const auto& [key, name] : kRoots)
    if (key == root) return std::string(name);
  return {};
}

std::optional<RootKey> rootOf(std::string_view name) {
  for (const auto& [key, text] : kRoots)
    if (text == name) return key;
  return std::nullopt;
}

// An empty relative path is the top key itself, which is the relative path of the first piece of
// every key capture.
std::string joinKey(const std::string& key, const std::string& relative) {
  return relative.empty() ? key : key + "\\" + relative;
}

std::string joinPath(const std::string& top, const std::string& relative) {
  return relative.empty() ? top : winpath::join(top, relative);
}

// Two uppercase hex digits per byte, high half first, so 0xA3 gives "A3" and a digest gives 32
// characters.
std::string hexOf(const uint8_t (&digest)[16]) {
  static const char* kHex = "0123456789ABCDEF";
  std::string hex;
  for (const uint8_t byte : digest) {
    hex += kHex[byte >> 4];
    hex += kHex[byte & 15];
  }
  return hex;
}

std::string md5Hex(scan::Md5Context& context) {
  scan::md5Final(&context);
  return hexOf(context.digest);
}

// The whole value, however large (up to kLargestValue).
long readValue(platform::Registry& registry, platform::KeyHandle key, const std::string& name,
               uint32_t* type, std::string* data) {
  // Tries 4096, 8192 and so on. It stops when the query no longer reports more data, or when the
  // size reaches 64 MiB (after 15 tries), and that last code is returned as is.
  for (size_t size = 4096;; size *= 2) {
    const long rc = registry.queryValue(key, name, size, type, data);
    if (rc != platform::kErrorMoreData || size >= kLargestValue) return rc;
  }
}

template <typename Enum>
std::vector<std::string> names(Enum enumerate) {
  std::vector<std::string> out;
  std::string name;
  // Indexes run from 0 until the enumerator returns anything other than success, so any error ends
  // the list silently.
  for (uint32_t i = 0; enumerate(i, &name) == platform::kErrorSuccess; ++i) out.push_back(name);
  return out;
}

// Where the item was: its path, or its root, key and value name.
std::string placeOf(const QuarantineRecord& r) {
  if (r.kind == ItemKind::File || r.kind == ItemKind::Folder) return r.path;
  // For example the root text, the key path and, for a value, its name, each joined by a
  // backslash.
  std::string place = r.root + "\\" + r.keyPath;
  if (r.kind == ItemKind::RegistryValue) place += "\\" + r.valueName;
  return place;
}

bool isNumber(std::string_view text) {
  // The limit of 17 digits keeps every accepted number within uint64_t, so from_chars cannot
  // overflow.
  return !text.empty() && text.size() < 18 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// What a capture writes into: the stored bytes and the pieces of the record.
struct Quarantine::Capture {
  // Both are references to objects owned by storeItem, so a Capture is valid only during the
  // capture call.
  StoredBytesWriter& data;
  QuarantineRecord& record;
};

// Trailing backslashes go, except for a drive root, so itemFolder joins with a single separator.
Quarantine::Quarantine(QuarantinePorts ports) : ports_(std::move(ports)) {
  while (ports_.folder.size() > 3 && ports_.folder.back() == '\\') ports_.folder.pop_back();
}

std::string Quarantine::itemFolder(const std::string& id) const {
  return winpath::join(ports_.folder, id);
}

namespace {

// Makes the folder and every missing folder above it, outermost first.
bool makeFolders(platform::FileSystem& files, const std::string& folder) {
  std::vector<std::string> missing;
  // Walks up while the path is longer than a drive root and does not exist. For "C:\Q\a\b" with
  // only "C:\Q" present, this collects "...\b" and then "...\a".
  for (std::string f = folder; f.size() > 3 && !files.exists(f); f = f.substr(0, f.rfind('\\')))
    missing.push_back(f);
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) files.createFolder(*it);
  // Results of createFolder are ignored; the final existence check decides.
  return files.exists(folder);
}

// Our own folders only: the parts of an item, or a tree a restore was
// writing. Read-only marks are cleared first.
void removeTree(platform::FileSystem& files, const std::string& path) {
  const auto attributes = files.attributes(path);
  // A path that does not exist is left alone.
  if (!attributes) return;
  if (*attributes & platform::kAttributeReadOnly)
    files.setAttributes(path, *attributes & ~static_cast<uint32_t>(platform::kAttributeReadOnly));
  // Files and reparse points are removed as entries and not descended into, so a link's target is
  // left untouched. removeFolder covers a link to a folder that deleteFile cannot remove.
  if (!(*attributes & platform::kAttributeDirectory) || (*attributes & platform::kAttributeReparsePoint)) {
    if (!files.deleteFile(path)) files.removeFolder(path);
    return;
  }
  // Contents go first, so the folder is empty when it is removed.
  for (const platform::FolderEntry& entry : platform::folderEntries(files, path))
    removeTree(files, winpath::join(path, entry.name));
  files.removeFolder(path);
}

}  // namespace

bool Quarantine::ensureFolder() { return makeFolders(ports_.files, ports_.folder); }

std::string Quarantine::newId() {
  uint64_t highest = 0;
  for (const platform::FolderEntry& entry : platform::folderEntries(ports_.files, ports_.folder)) {
    const std::string_view name = entry.name;
    uint64_t number = 0;
    // Only the part before the first dot counts, so "7.part" also raises the highest number to 7.
    const auto digits = name.substr(0, name.find('.'));
    if (isNumber(digits) && std::from_chars(digits.data(), digits.data() + digits.size(), number).ec == std::errc())
      highest = std::max(highest, number);
  }
  // Another process may claim the same number at once: the folder decides.
  for (uint64_t id = highest + 1; id < highest + 1000; ++id) {
    const std::string text = std::to_string(id);
    if (!ports_.files.exists(itemFolder(text)) &&
        ports_.files.createFolder(itemFolder(text + std::string(kPartSuffix))))
      return text;
  }
  return {};
}

namespace {

bool writeSmallFile(platform::FileSystem& files, const std::string& path, std::string_view bytes) {
  const std::unique_ptr<platform::FileWriter> out = files.createFile(path);
  return out && out->write(bytes.data(), bytes.size()) && out->commit();
}

}  // namespace

bool Quarantine::storeItem(const std::string& id, const QuarantineRecord& base,
                           const std::function<bool(Capture&)>& capture) {
  // Everything is written under "<id>.part". The folder takes its final name only after data,
  // record and mark are all present, so a cut-short store leaves only a ".part" folder, and
  // recover deletes it.
  const std::string part = itemFolder(id + std::string(kPartSuffix));
  QuarantineRecord record = base;
  bool stored = false;
  if (const std::unique_ptr<platform::FileWriter> out = ports_.files.createFile(winpath::join(part, kDataName))) {
    StoredBytesWriter data(*out);
    Capture c{data, record};
    // data.finish() and commit run only when the capture succeeded.
    stored = capture(c) && data.finish() && out->commit();
  }
  step();
  // record was filled by the capture through the reference in Capture, so the stored record lists
  // the captured pieces.
  stored = stored && writeSmallFile(ports_.files, winpath::join(part, kRecordName), recordText(record));
  step();
  // The mark goes in before the rename, so every finished item starts marked for removal of its
  // original.
  stored = stored && writeSmallFile(ports_.files, winpath::join(part, kRemovingMark), "");
  step();
  stored = stored && ports_.files.rename(part, itemFolder(id));
  // Any failed step deletes the whole ".part" folder; nothing stays half stored.
  if (!stored) removeTree(ports_.files, part);
  step();
  return stored;
}

TakeResult Quarantine::take(QuarantineRecord record, const std::function<bool(Capture&)>& capture) {
  const auto held = hold();
  // Nothing is stored for an original that is already gone.
  if (!originalThere(record)) return {TakeOutcome::NothingThere, {}};
  if (!ensureFolder()) return {TakeOutcome::NotStored, {}};
  record.id = newId();
  if (record.id.empty()) return {TakeOutcome::NotStored, {}};
  // Without a clock the time is 0, so removeOlderThan sees such an item as very old.
  record.time = ports_.now ? ports_.now() : 0;
  // The capture fills in the pieces; the record is stored as captured.
  QuarantineRecord captured = record;
  const auto captureInto = [&](Capture& c) {
    if (!capture(c)) return false;
    captured = c.record;
    return true;
  };
  if (!storeItem(record.id, record, captureInto)) return {TakeOutcome::NotStored, {}};
  if (removeOriginal(captured)) {
    // Removing the mark marks the item as complete; recover leaves it alone from then on.
    ports_.files.deleteFile(winpath::join(itemFolder(record.id), kRemovingMark));
    step();
    return {TakeOutcome::Taken, record.id};
  }
  // The id is not returned here; settle either drops the item or keeps it with its mark removed.
  settle(captured);
  return {TakeOutcome::NotRemoved, {}};
}

namespace {

// Reads the file into the stored bytes and describes it as a piece; false
// when it cannot be read whole or stored.
bool captureFile(platform::FileSystem& files, StoredBytesWriter& data, const std::string& path,
                 std::string relative, StoredPiece* piece) {
  const std::unique_ptr<platform::FileReader> in = files.openForReading(path);
  if (!in) return false;
  piece->type = StoredPiece::Type::File;
  piece->relative = std::move(relative);
  piece->attributes = files.attributes(path).value_or(0);
  piece->times = files.fileTimes(path).value_or(platform::FileTimes{});
  scan::Md5Context md5;
  scan::md5Init(&md5, 0);
  std::vector<char> buffer(kCopyBuffer);
  uint64_t size = 0;
  // Reads in chunks of 256 KiB, feeding each chunk to both the digest and the stored bytes.
  for (size_t got; (got = in->read(buffer.data(), buffer.size())) > 0; size += got) {
    scan::md5Update(&md5, buffer.data(), got);
    if (!data.add(buffer.data(), got)) return false;
  }
  piece->size = size;
  piece->md5 = md5Hex(md5);
  // The byte count must equal the size reported after reading, so a read cut short by an error, or
  // a file whose size changed, fails the capture.
  return files.fileSize(path) == size;  // read whole, not cut by an error
}

StoredPiece folderPiece(platform::FileSystem& files, const std::string& path, std::string relative) {
  StoredPiece piece;
  piece.type = StoredPiece::Type::Folder;
  piece.relative = std::move(relative);
  // Without readable attributes the folder is still marked as a directory.
  piece.attributes = files.attributes(path).value_or(platform::kAttributeDirectory);
  piece.times = files.fileTimes(path).value_or(platform::FileTimes{});
  return piece;
}

}  // namespace

TakeResult Quarantine::takeFile(const Finding& finding, const std::string& path) {
  QuarantineRecord record{.name = finding.name, .type = finding.type, .location = finding.location,
                          .kind = ItemKind::File, .path = path};
  const auto attributes = ports_.files.attributes(path);
  // A folder given as a file is refused before anything is held or stored; a missing path goes on
  // to take, which reports NothingThere.
  if (attributes && (*attributes & platform::kAttributeDirectory)) return {TakeOutcome::NotStored, {}};
  return take(record, [&](Capture& c) {
    StoredPiece piece;
    if (!captureFile(ports_.files, c.data, path, "", &piece)) return false;
    c.record.size = piece.size;
    c.record.md5 = piece.md5;
    c.record.pieces = {piece};
    return true;
  });
}

TakeResult Quarantine::takeFolder(const Finding& finding, const std::string& path) {
  QuarantineRecord record{.name = finding.name, .type = finding.type, .location = finding.location,
                          .kind = ItemKind::Folder, .path = path};
  const auto attributes = ports_.files.attributes(path);
  if (attributes && !(*attributes & platform::kAttributeDirectory)) return {TakeOutcome::NotStored, {}};
  return take(record, [&](Capture& c) {
    // Folders before what they hold, so that they are made first when put back.
    std::vector<std::string> pending = {""};
    while (!pending.empty()) {
      const std::string relative = pending.back();
      pending.pop_back();
      const std::string folder = joinPath(path, relative);
      c.record.pieces.push_back(folderPiece(ports_.files, folder, relative));
      std::vector<std::string> subfolders;
      for (const platform::FolderEntry& entry : platform::folderEntries(ports_.files, folder)) {
        const std::string child = relative.empty() ? entry.name : relative + "\\" + entry.name;
        // A link anywhere fails the whole capture, so storeItem discards the ".part" folder and
        // nothing is removed.
        if (entry.isLink()) return false;  // a link is not ours to keep; the tree stays
        if (entry.isFolder()) {
          subfolders.push_back(child);
          continue;
        }
        StoredPiece piece;
        if (!captureFile(ports_.files, c.data, winpath::join(folder, entry.name), child, &piece))
          return false;
        // The record's size is the sum of the file sizes.
        c.record.size += piece.size;
        c.record.pieces.push_back(std::move(piece));
      }
      pending.insert(pending.end(), subfolders.rbegin(), subfolders.rend());
    }
    return true;
  });
}

TakeResult Quarantine::takeRegistryValue(const Finding& finding, RootKey root,
                                         const std::string& keyPath, const std::string& valueName) {
  QuarantineRecord record{.name = finding.name, .type = finding.type, .location = finding.location,
                          .kind = ItemKind::RegistryValue, .root = rootName(root),
                          .view = ports_.registryView, .keyPath = keyPath, .valueName = valueName};
  return take(record, [&](Capture& c) {
    platform::ScopedKey key(ports_.registry);
    StoredPiece piece{.type = StoredPiece::Type::Value, .valueName = valueName};
    // A key or value that cannot be read fails the take with NotStored.
    if (key.open(root, keyPath, platform::RegistryAccess::Read) != platform::kErrorSuccess ||
        readValue(ports_.registry, key.get(), valueName, &piece.valueType, &piece.data) !=
            platform::kErrorSuccess)
      return false;
    c.record.size = piece.data.size();
    c.record.pieces = {piece};
    return true;
  });
}

TakeResult Quarantine::takeRegistryKey(const Finding& finding, RootKey root, const std::string& keyPath) {
  QuarantineRecord record{.name = finding.name, .type = finding.type, .location = finding.location,
                          .kind = ItemKind::RegistryKey, .root = rootName(root),
                          .view = ports_.registryView, .keyPath = keyPath};
  return take(record, [&](Capture& c) {
    std::vector<std::string> pending = {""};
    while (!pending.empty()) {
      const std::string relative = pending.back();
      pending.pop_back();
      platform::ScopedKey key(ports_.registry);
      if (key.open(root, joinKey(keyPath, relative), platform::RegistryAccess::Read) !=
          platform::kErrorSuccess)
        return false;
      // Every key gets a piece, empty ones too, so writeRegistryBack recreates them.
      c.record.pieces.push_back({.type = StoredPiece::Type::Key, .relative = relative});
      const auto valueNames = names([&](uint32_t i, std::string* n) {
        return ports_.registry.enumValue(key.get(), i, n);
      });
      for (const std::string& name : valueNames) {
        StoredPiece value{.type = StoredPiece::Type::Value, .relative = relative, .valueName = name};
        // Any value that cannot be read fails the whole capture.
        if (readValue(ports_.registry, key.get(), name, &value.valueType, &value.data) !=
            platform::kErrorSuccess)
          return false;
        c.record.size += value.data.size();
        c.record.pieces.push_back(std::move(value));
      }
      const auto subkeys = names([&](uint32_t i, std::string* n) {
        return ports_.registry.enumSubkey(key.get(), i, n);
      });
      for (auto it = subkeys.rbegin(); it != subkeys.rend(); ++it)
        pending.push_back(relative.empty() ? *it : relative + "\\" + *it);
    }
    return true;
  });
}

bool Quarantine::fileMatches(const std::string& path, const StoredPiece& piece) {
  if (ports_.files.fileSize(path) != piece.size) return false;
  scan::Md5Context md5;
  scan::md5Init(&md5, 0);
  // If nothing is read, the digest stays that of empty content.
  scan::md5Final(&md5);  // an empty file's digest, should the file not open
  std::vector<uint8_t> buffer(kCopyBuffer);
  const int32_t read = scan::digestFile(ports_.files, path, 0, &md5, buffer);
  // A positive result from digestFile is needed unless the stored piece is empty; the size was
  // already checked above.
  return (read > 0 || piece.size == 0) && hexOf(md5.digest) == piece.md5;
}

bool Quarantine::originalThere(const QuarantineRecord& record) {
  const auto root = rootOf(record.root);
  switch (record.kind) {
    case ItemKind::File:
    case ItemKind::Folder:
      return ports_.files.exists(record.path);
    case ItemKind::RegistryValue: {
      platform::ScopedKey key(ports_.registry);
      uint32_t type = 0;
      std::string data;
      // A registry item counts as there only when its root text is known and its key, and for a
      // value its value, can be read.
      return root && key.open(*root, record.keyPath, platform::RegistryAccess::Read) == 0 &&
             readValue(ports_.registry, key.get(), record.valueName, &type, &data) == 0;
    }
    case ItemKind::RegistryKey: {
      platform::ScopedKey key(ports_.registry);
      return root && key.open(*root, record.keyPath, platform::RegistryAccess::Read) == 0;
    }
  }
  return false;
}

// Removes what the record holds, last piece first (what a folder or key
// holds before it), and only what is still as it was stored.
bool Quarantine::removeOriginal(const QuarantineRecord& record) {
  const auto root = rootOf(record.root);
  for (auto it = record.pieces.rbegin(); it != record.pieces.rend(); ++it) {
    const StoredPiece& piece = *it;
    switch (piece.type) {
      case StoredPiece::Type::File: {
        const std::string path = joinPath(record.path, piece.relative);
        // A file changed since it was captured stays in place; the folders above it then stay too,
        // and the result is false.
        if (ports_.files.exists(path) && fileMatches(path, piece)) ports_.files.deleteFile(path);
        break;
      }
      case StoredPiece::Type::Folder:
        ports_.files.removeFolder(joinPath(record.path, piece.relative));
        break;
      case StoredPiece::Type::Value: {
        if (!root) break;
        platform::ScopedKey key(ports_.registry);
        uint32_t type = 0;
        std::string data;
        // A value is deleted only when its type and bytes are the same as stored; keys are deleted
        // without such a check.
        if (key.open(*root, joinKey(record.keyPath, piece.relative), platform::RegistryAccess::ReadWrite) == 0 &&
            readValue(ports_.registry, key.get(), piece.valueName, &type, &data) == 0 &&
            type == piece.valueType && data == piece.data)
          ports_.registry.deleteValue(key.get(), piece.valueName);
        break;
      }
      case StoredPiece::Type::Key:
        if (root) ports_.registry.deleteKey(*root, joinKey(record.keyPath, piece.relative));
        break;
    }
    step();
  }
  // Success means the top item is gone, not that every piece was removed.
  return !originalThere(record);
}

bool Quarantine::writeBack(const QuarantineRecord& record, const std::string& target, bool skipExisting) {
  const std::unique_ptr<platform::FileReader> in =
      ports_.files.openForReading(winpath::join(itemFolder(record.id), kDataName));
  if (!in) return false;
  StoredBytesReader data(*in);
  std::vector<char> buffer(kCopyBuffer);
  bool whole = true;
  // The stored bytes are read in piece order, so every File piece's bytes are consumed, even when
  // its file is skipped.
  for (const StoredPiece& piece : record.pieces) {
    const std::string path = joinPath(target, piece.relative);
    if (piece.type == StoredPiece::Type::Folder) {
      if (!ports_.files.exists(path) && !ports_.files.createFolder(path)) whole = false;
      continue;
    }
    if (piece.type != StoredPiece::Type::File) continue;
    const bool skip = skipExisting && ports_.files.exists(path);
    std::unique_ptr<platform::FileWriter> out = skip ? nullptr : ports_.files.createFile(path);
    if (!skip && !out) whole = false;
    scan::Md5Context md5;
    scan::md5Init(&md5, 0);
    for (uint64_t left = piece.size; left > 0;) {
      const size_t part = static_cast<size_t>(std::min<uint64_t>(left, buffer.size()));
      // A short read or a digest mismatch stops at once with false; write failures only clear
      // whole and go on.
      if (!data.read(buffer.data(), part)) return false;  // the stored copy is damaged
      scan::md5Update(&md5, buffer.data(), part);
      if (out && !out->write(buffer.data(), part)) whole = false;
      left -= part;
    }
    if (md5Hex(md5) != piece.md5) return false;
    if (out) {
      if (!out->commit()) whole = false;
      // Times and attributes are set after the commit; their results are not checked.
      ports_.files.setFileTimes(path, piece.times);
      ports_.files.setAttributes(path, piece.attributes);
      step();
    }
  }
  // A folder's times change while it is filled: set them last, innermost first.
  for (auto it = record.pieces.rbegin(); it != record.pieces.rend(); ++it)
    if (it->type == StoredPiece::Type::Folder) {
      const std::string path = joinPath(target, it->relative);
      ports_.files.setFileTimes(path, it->times);
      ports_.files.setAttributes(path, it->attributes);
    }
  return whole;
}

bool Quarantine::writeRegistryBack(const QuarantineRecord& record, bool skipExisting) {
  const auto root = rootOf(record.root);
  if (!root) return false;
  bool whole = true;
  for (const StoredPiece& piece : record.pieces) {
    platform::ScopedKey key(ports_.registry);
    // Each piece's key is created or opened, Key pieces included, so empty keys come back too.
    if (key.create(*root, joinKey(record.keyPath, piece.relative), platform::RegistryAccess::ReadWrite) != 0) {
      whole = false;
      continue;
    }
    if (piece.type != StoredPiece::Type::Value) continue;
    uint32_t type = 0;
    std::string data;
    // When skipping existing values, any value that can be read is left as it is.
    if (skipExisting && readValue(ports_.registry, key.get(), piece.valueName, &type, &data) == 0)
      continue;
    if (ports_.registry.setValue(key.get(), piece.valueName, piece.valueType, piece.data) != 0)
      whole = false;
    step();
  }
  return whole;
}

bool Quarantine::putBackMissing(const QuarantineRecord& record) {
  // Skipping what exists puts back only what removeOriginal took away.
  if (record.kind == ItemKind::File || record.kind == ItemKind::Folder)
    return writeBack(record, record.path, /*skipExisting=*/true);
  return writeRegistryBack(record, /*skipExisting=*/true);
}

// The original could not be removed whole: what was removed goes back and
// the item leaves the quarantine. When that fails too the item stays kept.
void Quarantine::settle(const QuarantineRecord& record) {
  // Whole put back: the item leaves the quarantine. Otherwise its mark goes, so recover does not
  // try the removal again, and the item stays kept.
  if (putBackMissing(record))
    drop(record.id);
  else
    ports_.files.deleteFile(winpath::join(itemFolder(record.id), kRemovingMark));
}

void Quarantine::drop(const std::string& id) {
  const std::string part = itemFolder(id + std::string(kPartSuffix));
  // Renaming to ".part" first means a removal that is cut short leaves a folder that recover
  // deletes. If the rename fails, nothing is removed.
  if (!ports_.files.rename(itemFolder(id), part)) return;
  step();
  removeTree(ports_.files, part);
  step();
}

std::optional<QuarantineRecord> Quarantine::find(const std::string& id) {
  // Only digit ids are looked up, so an id cannot reach outside the quarantine folder.
  if (!isNumber(id)) return std::nullopt;
  std::string text;
  if (!platform::readWholeFile(ports_.files, winpath::join(itemFolder(id), kRecordName), &text))
    return std::nullopt;
  auto record = parseRecord(text);
  // A record whose id differs from its folder's name is not returned.
  if (record && record->id != id) return std::nullopt;
  return record;
}

std::vector<QuarantineRecord> Quarantine::list() {
  const auto held = hold();
  std::vector<QuarantineRecord> records;
  for (const platform::FolderEntry& entry : platform::folderEntries(ports_.files, ports_.folder))
    if (entry.isFolder() && isNumber(entry.name))
      if (auto record = find(entry.name)) records.push_back(std::move(*record));
  std::sort(records.begin(), records.end(), [](const QuarantineRecord& a, const QuarantineRecord& b) {
    // Newest first. Equal times compare ids as numbers via length and then text, so "10" comes
    // before "9".
    if (a.time != b.time) return a.time > b.time;
    return a.id.size() != b.id.size() ? a.id.size() > b.id.size() : a.id > b.id;
  });
  return records;
}

RestoreOutcome Quarantine::restore(const std::string& id, std::string* reason) {
  const auto held = hold();
  const std::optional<QuarantineRecord> record = find(id);
  if (!record) return RestoreOutcome::Unknown;
  // An item is never restored over something that already sits at its place; reason must point to
  // a string.
  if (originalThere(*record)) {
    *reason = "같은 이름의 항목이 이미 있어 복원하지 않았습니다: " + placeOf(*record);
    return RestoreOutcome::Refused;
  }
  const std::string mark = winpath::join(itemFolder(id), kRestoringMark);
  // The mark tells recover to undo the restore if it is cut short.
  writeSmallFile(ports_.files, mark, "");
  step();
  bool restored = false;
  if (record->kind == ItemKind::File || record->kind == ItemKind::Folder) {
    makeFolders(ports_.files, record->path.substr(0, record->path.rfind('\\')));
    // For id 12 and "C:\x\a.exe" this is "C:\x\a.exe.~tvq12". Any leftover tree there is removed
    // first, and the original path receives only a complete tree.
    const std::string temporary = record->path + std::string(kRestoreSuffix) + id;
    removeTree(ports_.files, temporary);
    restored = writeBack(*record, temporary, /*skipExisting=*/false) &&
               ports_.files.rename(temporary, record->path);
    if (!restored) removeTree(ports_.files, temporary);
  } else {
    // Registry pieces are written directly, with no temporary place.
    restored = writeRegistryBack(*record, /*skipExisting=*/false);
  }
  step();
  if (!restored) {
    ports_.files.deleteFile(mark);
    *reason = "보관된 항목을 복원하지 못하였습니다: " + placeOf(*record);
    return RestoreOutcome::Refused;
  }
  drop(id);
  return RestoreOutcome::Restored;
}

bool Quarantine::remove(const std::string& id) {
  const auto held = hold();
  if (!find(id)) return false;
  drop(id);
  return true;
}

void Quarantine::recover() {
  const auto held = hold();
  for (const platform::FolderEntry& entry : platform::folderEntries(ports_.files, ports_.folder)) {
    const std::string path = winpath::join(ports_.folder, entry.name);
    if (entry.name.size() > kPartSuffix.size() &&
        entry.name.compare(entry.name.size() - kPartSuffix.size(), kPartSuffix.size(), kPartSuffix) == 0) {
      // Folders that were still being stored or dropped are deleted.
      removeTree(ports_.files, path);  // never finished being written, or being dropped
      continue;
    }
    if (!isNumber(entry.name)) continue;
    const std::optional<QuarantineRecord> record = find(entry.name);
    if (!record) continue;  // not ours to judge: left as it is
    // A restore that did not finish is undone: the item stays kept.
    const std::string restoring = winpath::join(path, kRestoringMark);
    if (ports_.files.exists(restoring)) {
      if (record->kind == ItemKind::File || record->kind == ItemKind::Folder)
        removeTree(ports_.files, record->path + std::string(kRestoreSuffix) + record->id);
      removeOriginal(*record);
      ports_.files.deleteFile(restoring);
    }
    const std::string removing = winpath::join(path, kRemovingMark);
    if (!ports_.files.exists(removing)) continue;
    // A removal cut short is finished, or, when it cannot be finished, settled as in take.
    if (removeOriginal(*record))
      ports_.files.deleteFile(removing);
    else
      settle(*record);
  }
}

size_t Quarantine::removeOlderThan(int days) {
  const auto held = hold();
  if (!ports_.now || days <= 0) return 0;
  // For example 30 days gives now minus 2,592,000 seconds. Items stored without a clock have time
  // 0 and fall below any such limit.
  const int64_t limit = ports_.now() - int64_t{days} * 24 * 60 * 60;
  size_t removed = 0;
  for (const QuarantineRecord& record : list())
    if (record.time < limit && remove(record.id)) ++removed;
  return removed;
}

std::string localTimeText(int64_t secondsSince1970) {
  const std::time_t time = static_cast<std::time_t>(secondsSince1970);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &time);
#else
  localtime_r(&time, &local);
#endif
  char text[32];
  // The text has 19 characters, so the 32-byte buffer holds it with its terminator.
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace quarantine
