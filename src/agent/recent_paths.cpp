#include "agent/recent_paths.h"

#include <algorithm>

namespace agent {

bool SeenPaths::insert(const std::string& path) {
  std::string key = pathKey(path);
  if (stamps_.count(key)) return false;
  const uint64_t stamp = nextStamp_++;
  bytes_ += 2 * cost(key);
  stamps_.emplace(key, stamp);
  order_.emplace_back(std::move(key), stamp);
  while (bytes_ - staleBytes_ > capacityBytes_ && order_.size() > 1) forgetOldest();
  dropStaleTurns();
  if (staleBytes_ > bytes_ / 2) compact();
  return true;
}

// The oldest turn goes; its path with it when the turn is still its own.
void SeenPaths::forgetOldest() {
  const auto& [oldest, oldestStamp] = order_.front();
  const auto it = stamps_.find(oldest);
  if (it != stamps_.end() && it->second == oldestStamp) {
    stamps_.erase(it);
    bytes_ -= cost(oldest);
  } else {
    staleBytes_ -= cost(oldest);
  }
  bytes_ -= cost(oldest);
  order_.pop_front();
}

// Erased paths leave their turn behind; drop those that reached the front.
void SeenPaths::dropStaleTurns() {
  while (!order_.empty()) {
    const auto it = stamps_.find(order_.front().first);
    if (it != stamps_.end() && it->second == order_.front().second) break;
    staleBytes_ -= cost(order_.front().first);
    bytes_ -= cost(order_.front().first);
    order_.pop_front();
  }
}

// Many paths erased behind an old one: keep only the turns still in use.
void SeenPaths::compact() {
  std::deque<std::pair<std::string, uint64_t>> live;
  for (auto& entry : order_) {
    const auto it = stamps_.find(entry.first);
    if (it != stamps_.end() && it->second == entry.second) live.push_back(std::move(entry));
  }
  order_ = std::move(live);
  bytes_ -= staleBytes_;
  staleBytes_ = 0;
}

void SeenPaths::eraseTree(const std::string& path) {
  const std::string key = pathKey(path);
  auto forget = [&](std::map<std::string, uint64_t>::iterator it) {
    staleBytes_ += cost(it->first);
    bytes_ -= cost(it->first);
    return stamps_.erase(it);
  };
  if (const auto it = stamps_.find(key); it != stamps_.end()) forget(it);
  // Everything below: keys that start with the path and a backslash.
  const std::string below = !key.empty() && key.back() == '\\' ? key : key + "\\";
  for (auto it = stamps_.lower_bound(below); it != stamps_.end() && it->first.compare(0, below.size(), below) == 0;)
    it = forget(it);
  dropStaleTurns();
  if (staleBytes_ > bytes_ / 2) compact();
}

void ActiveFolders::touch(const std::string& folder, uint64_t time) {
  uint64_t& latest = latest_[folder];
  latest = std::max(latest, time);
  if (latest_.size() <= capacity_) return;
  // Full: the older half goes at once, so a flood of new folders costs a
  // pass over the map once per capacity/2 folders, not once per folder.
  std::vector<uint64_t> times;
  times.reserve(latest_.size());
  for (const auto& entry : latest_) times.push_back(entry.second);
  auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
  std::nth_element(times.begin(), middle, times.end());
  const uint64_t keepFrom = *middle;
  for (auto it = latest_.begin(); it != latest_.end();)
    it = it->second < keepFrom ? latest_.erase(it) : std::next(it);
  while (latest_.size() > capacity_) latest_.erase(latest_.begin());  // all of one time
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
