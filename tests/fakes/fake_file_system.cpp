#include "fakes/fake_file_system.h"

#include <algorithm>

#include "common/text.h"

namespace fakes {

using platform::kAttributeDirectory;
using platform::kAttributeReadOnly;
using platform::kAttributeReparsePoint;

// Trailing backslashes are stripped only while more than three characters remain, so "C:\Dir\\"
// becomes "c:\dir" but a drive root "C:\" keeps its slash.
std::string FakeFileSystem::lower(const std::string& path) {
  std::string p = text::toLowerAscii(path);
  while (p.size() > 3 && p.back() == '\\') p.pop_back();
  return p;
}

// "C:\a\b" gives "C:\a", "C:\a" gives "C:\" (slash at index 2), and a path with no backslash gives
// "".
std::string FakeFileSystem::parentOf(const std::string& path) {
  const size_t slash = path.rfind('\\');
  if (slash == std::string::npos) return {};
  if (slash == 2) return path.substr(0, 3);  // "C:\"
  return path.substr(0, slash);
}

// Recursion walks up to the drive root, where parentOf("C:\") returns "C:\" itself and stops the
// climb. Each new folder is linked into its parent's list exactly once, because existing keys
// return early.
void FakeFileSystem::ensureFolder(const std::string& path) {
  const std::string key = lower(path);
  if (nodes_.count(key)) return;
  const std::string parent = parentOf(path);
  if (!parent.empty() && parent != path) {
    ensureFolder(parent);
    children_[lower(parent)].push_back(key);
  }
  const size_t slash = path.rfind('\\');
  // A root keeps its whole path as its name; other folders take the text after the last backslash.
  nodes_[key] = Node{slash == std::string::npos || path.size() <= 3 ? path : path.substr(slash + 1),
                     kAttributeDirectory, 0, {}};
}

void FakeFileSystem::addFile(const std::string& path, uint64_t size, uint32_t attributes) {
  const std::string parent = parentOf(path);
  ensureFolder(parent);
  const std::string key = lower(path);
  // The key is listed under the parent only when new, so re-adding a file replaces its node
  // without duplicating its listing.
  if (!nodes_.count(key)) children_[lower(parent)].push_back(key);
  nodes_[key] = Node{path.substr(path.rfind('\\') + 1), attributes, size, {}};
}

void FakeFileSystem::addFileWithContent(const std::string& path, std::string bytes,
                                        uint32_t attributes) {
  // The size comes from the bytes, so the stored content matches the size and is what readers get.
  addFile(path, bytes.size(), attributes);
  nodes_[lower(path)].content = std::move(bytes);
}

namespace {

// Serves a fixed string in chunks and calls the hook before every read, including the final one
// that returns 0.
class StringReader final : public platform::FileReader {
 public:
  using Hook = std::function<void(const std::string& path)>;
  StringReader(std::string bytes, std::string path, const Hook& onRead)
      : bytes_(std::move(bytes)), path_(std::move(path)), onRead_(onRead) {}
  size_t read(void* buffer, size_t size) override {
    if (onRead_) onRead_(path_);
    // At the end at_ equals the string's size, so n is 0 and nothing is copied.
    const size_t n = std::min(size, bytes_.size() - at_);
    std::copy_n(bytes_.data() + at_, n, static_cast<char*>(buffer));
    at_ += n;
    return n;
  }

 private:
  std::string bytes_;
  std::string path_;
  // A reference, not a copy: the hook it names must outlive the reader.
  const Hook& onRead_;
  size_t at_ = 0;
};

}  // namespace

// Returns a copy taken under the lock, so callers can inspect it while other threads keep opening
// files.
std::vector<std::string> FakeFileSystem::opened() const {
  std::lock_guard<std::mutex> lock(openedMutex_);
  return opened_;
}

std::unique_ptr<platform::FileReader> FakeFileSystem::openForReading(const std::string& path) {
  {
    std::lock_guard<std::mutex> lock(openedMutex_);
    // Every attempt is logged, including ones that fail below.
    opened_.push_back(path);
  }
  const auto node = nodes_.find(lower(path));
  if (node == nodes_.end() || (node->second.attributes & kAttributeDirectory)) return nullptr;
  const Node& n = node->second;
  return std::make_unique<StringReader>(
      n.content.size() == n.size ? n.content : std::string(n.size, '\0'), path, onRead_);
}

void FakeFileSystem::addFolder(const std::string& path, uint32_t attributes) {
  ensureFolder(path);
  // The directory bit is forced on whatever attributes are passed.
  nodes_[lower(path)].attributes = attributes | kAttributeDirectory;
}

void FakeFileSystem::addFolderLink(const std::string& path, const std::string& target) {
  addFolder(path, kAttributeDirectory | kAttributeReparsePoint);
  // The target is stored lowercased so listFolder can use it directly as a children_ key.
  nodes_[lower(path)].linkTarget = lower(target);
}

bool FakeFileSystem::listFolder(const std::string& folder,
                                const std::function<bool(const platform::FolderEntry&)>& visit) {
  std::string key = lower(folder);
  const auto node = nodes_.find(key);
  if (node == nodes_.end() || !(node->second.attributes & kAttributeDirectory)) return false;
  // Denial is checked against the folder's own key, before a link is redirected to its target.
  if (std::count(deniedListing_.begin(), deniedListing_.end(), key)) return false;
  // Counts only listings that got past the existence and denial checks.
  ++listings_;
  if (!node->second.linkTarget.empty()) key = node->second.linkTarget;
  // Stopping during "." or ".." still counts as a successful listing.
  if (!visit({".", kAttributeDirectory, 0}) || !visit({"..", kAttributeDirectory, 0})) return true;
  // A copy: visit may not change the tree, but be safe. Found, not inserted:
  // listings may run on two threads at once (the scan's read-ahead).
  const auto listed = children_.find(key);
  const std::vector<std::string> children =
      listed == children_.end() ? std::vector<std::string>{} : listed->second;
  for (const std::string& child : children) {
    const auto it = nodes_.find(child);
    // Keys with no node are skipped rather than reported.
    if (it == nodes_.end()) continue;
    if (!visit({it->second.name, it->second.attributes, it->second.size, it->second.created})) break;
  }
  return true;
}

bool FakeFileSystem::exists(const std::string& path) { return nodes_.count(lower(path)) != 0; }

std::optional<uint32_t> FakeFileSystem::attributes(const std::string& path) {
  const auto it = nodes_.find(lower(path));
  if (it == nodes_.end()) return std::nullopt;
  return it->second.attributes;
}

std::optional<uint64_t> FakeFileSystem::fileSize(const std::string& path) {
  const auto it = nodes_.find(lower(path));
  if (it == nodes_.end()) return std::nullopt;
  // Folders report size 0 whatever their node holds.
  return (it->second.attributes & kAttributeDirectory) ? 0 : it->second.size;
}

bool FakeFileSystem::deleteFile(const std::string& path) {
  const std::string key = lower(path);
  const auto it = nodes_.find(key);
  // Folders and read-only files are refused.
  if (it == nodes_.end() || (it->second.attributes & kAttributeDirectory) ||
      (it->second.attributes & kAttributeReadOnly))
    return false;
  nodes_.erase(it);
  auto& siblings = children_[lower(parentOf(path))];
  siblings.erase(std::remove(siblings.begin(), siblings.end(), key), siblings.end());
  return true;
}

bool FakeFileSystem::removeFolder(const std::string& path) {
  const std::string key = lower(path);
  const auto it = nodes_.find(key);
  if (it == nodes_.end() || !(it->second.attributes & kAttributeDirectory)) return false;
  const bool isLink = !it->second.linkTarget.empty();
  // A link is removed even when its list is non-empty, and its target is left alone. A real folder
  // must be empty.
  if (!isLink && !children_[key].empty()) return false;
  nodes_.erase(it);
  children_.erase(key);
  auto& siblings = children_[lower(parentOf(path))];
  siblings.erase(std::remove(siblings.begin(), siblings.end(), key), siblings.end());
  return true;
}

std::string FakeFileSystem::content(const std::string& path) const {
  const auto it = nodes_.find(lower(path));
  if (it == nodes_.end()) return {};
  const Node& n = it->second;
  // Same zero-fill rule as openForReading when content and size disagree.
  return n.content.size() == n.size ? n.content : std::string(n.size, '\0');
}

// Writes straight into the node, so a writer abandoned midway leaves what it
// had written, as a killed process does.
class FakeFileWriter final : public platform::FileWriter {
 public:
  FakeFileWriter(FakeFileSystem& files, std::string key) : files_(files), key_(std::move(key)) {}
  bool write(const void* bytes, size_t size) override {
    const auto it = files_.nodes_.find(key_);
    // Fails once the node is gone (deleted or renamed) or the chunk exceeds the remaining free
    // space. A refused chunk writes nothing.
    if (it == files_.nodes_.end() || size > files_.freeSpace_) return false;
    files_.freeSpace_ -= size;
    it->second.content.append(static_cast<const char*>(bytes), size);
    // Size follows the bytes written so far.
    it->second.size = it->second.content.size();
    return true;
  }
  // Commit only checks that the file still exists under the key it was created with.
  bool commit() override { return files_.nodes_.count(key_) != 0; }

 private:
  FakeFileSystem& files_;
  std::string key_;
};

std::unique_ptr<platform::FileWriter> FakeFileSystem::createFile(const std::string& path) {
  const std::string parent = parentOf(path);
  const auto folder = nodes_.find(lower(parent));
  // Fails if the path exists or its parent is missing or not a folder.
  if (exists(path) || folder == nodes_.end() || !(folder->second.attributes & kAttributeDirectory))
    return nullptr;
  addFileWithContent(path, {});
  return std::make_unique<FakeFileWriter>(*this, lower(path));
}

bool FakeFileSystem::createFolder(const std::string& path) {
  // Only one level is created: "D:\x" brings in "D:\" first, while "D:\x\y" fails unless "D:\x"
  // already exists.
  if (parentOf(path).size() == 3) ensureFolder(parentOf(path));  // a drive's root is always there
  const auto parent = nodes_.find(lower(parentOf(path)));
  if (exists(path) || parent == nodes_.end() || !(parent->second.attributes & kAttributeDirectory))
    return false;
  ensureFolder(path);
  return true;
}

bool FakeFileSystem::rename(const std::string& from, const std::string& to) {
  const std::string oldKey = lower(from), newKey = lower(to);
  const auto parent = nodes_.find(lower(parentOf(to)));
  if (!nodes_.count(oldKey) || nodes_.count(newKey) || parent == nodes_.end()) return false;
  // Every node at or below `from` moves, with the lists of children that name them.
  const auto moved = [&](const std::string& key) {
    if (key == oldKey) return newKey;
    // The prefix includes the backslash, so renaming "c:\a" to "c:\b" moves "c:\a\f" to "c:\b\f"
    // but leaves "c:\ab" alone.
    if (key.compare(0, oldKey.size() + 1, oldKey + "\\") == 0) return newKey + key.substr(oldKey.size());
    return key;
  };
  std::map<std::string, Node> nodes;
  for (auto& [key, node] : nodes_) nodes[moved(key)] = std::move(node);
  nodes_ = std::move(nodes);
  // Only the renamed node's display name changes; moved descendants keep theirs.
  nodes_[newKey].name = to.substr(to.rfind('\\') + 1);
  std::map<std::string, std::vector<std::string>> children;
  for (auto& [key, list] : children_) {
    for (std::string& child : list) child = moved(child);
    children[moved(key)] = std::move(list);
  }
  children_ = std::move(children);
  auto& siblings = children_[lower(parentOf(from))];
  // Child keys were already rewritten, so the old parent's list is searched for newKey, not
  // oldKey.
  siblings.erase(std::remove(siblings.begin(), siblings.end(), newKey), siblings.end());
  children_[lower(parentOf(to))].push_back(newKey);
  return true;
}

std::optional<platform::FileTimes> FakeFileSystem::fileTimes(const std::string& path) {
  const auto it = nodes_.find(lower(path));
  if (it == nodes_.end()) return std::nullopt;
  return it->second.times;
}

bool FakeFileSystem::setFileTimes(const std::string& path, const platform::FileTimes& times) {
  const auto it = nodes_.find(lower(path));
  if (it == nodes_.end()) return false;
  it->second.times = times;
  return true;
}

bool FakeFileSystem::setAttributes(const std::string& path, uint32_t attributes) {
  const auto it = nodes_.find(lower(path));
  if (it == nodes_.end()) return false;
  // The existing directory and reparse bits are kept and the passed directory bit is dropped. A
  // folder link given kAttributeReadOnly ends up directory, reparse point and read-only.
  it->second.attributes = (it->second.attributes & (kAttributeDirectory | kAttributeReparsePoint)) |
                          (attributes & ~static_cast<uint32_t>(kAttributeDirectory));
  return true;
}

}  // namespace fakes
