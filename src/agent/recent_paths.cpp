#include "agent/recent_paths.h"

#include <algorithm>

namespace agent {

bool SeenPaths::insert(const std::string& path) {
  if (stamps_.count(path)) return false;
  const uint64_t stamp = nextStamp_++;
  stamps_.emplace(path, stamp);
  order_.emplace_back(path, stamp);
  while (stamps_.size() > capacity_ && !order_.empty()) {
    const auto& [oldest, oldestStamp] = order_.front();
    // Only the entry of that very insertion is forgotten, not a later one of the same path.
    const auto it = stamps_.find(oldest);
    if (it != stamps_.end() && it->second == oldestStamp) stamps_.erase(it);
    order_.pop_front();
  }
  // Erased paths leave their turn behind; drop those that reached the front.
  while (!order_.empty()) {
    const auto it = stamps_.find(order_.front().first);
    if (it != stamps_.end() && it->second == order_.front().second) break;
    order_.pop_front();
  }
  if (order_.size() > 2 * capacity_ + 16) compact();
  return true;
}

// Many paths erased behind an old one: keep only the turns still in use.
void SeenPaths::compact() {
  std::deque<std::pair<std::string, uint64_t>> live;
  for (auto& entry : order_) {
    const auto it = stamps_.find(entry.first);
    if (it != stamps_.end() && it->second == entry.second) live.push_back(std::move(entry));
  }
  order_ = std::move(live);
}

void SeenPaths::erase(const std::string& path) { stamps_.erase(path); }

void ActiveFolders::touch(const std::string& folder, uint64_t time) {
  uint64_t& latest = latest_[folder];
  latest = std::max(latest, time);
  if (latest_.size() <= capacity_) return;
  // Full: the folder touched longest ago goes.
  auto oldest = latest_.begin();
  for (auto it = latest_.begin(); it != latest_.end(); ++it)
    if (it->second < oldest->second) oldest = it;
  latest_.erase(oldest);
}

std::vector<std::string> ActiveFolders::since(uint64_t since) const {
  std::vector<std::string> folders;
  for (const auto& [folder, latest] : latest_)
    if (latest >= since) folders.push_back(folder);
  return folders;
}

std::string childPath(const std::string& folder, const std::string& name) {
  return !folder.empty() && folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('\\');
  if (slash == std::string::npos) return {};
  if (slash > 0 && path[slash - 1] == ':') return path.substr(0, slash + 1);  // a drive's root keeps its "\"
  return path.substr(0, slash);
}

}  // namespace agent
