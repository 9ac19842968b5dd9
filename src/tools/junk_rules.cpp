/*
 * Decides from path text alone what counts as junk. It uses a fixed table of eleven extensions
 * with their exact-case exception names, the special folders whose every file is junk, and the
 * browser cache folders. isJunkFile ties these together: it looks up the path's extension in the
 * table and falls back to the containing folder's name when the extension is not listed.
 */
#include "tools/junk_rules.h"

#include <algorithm>

#include "common/text.h"

namespace tools {

std::span<const JunkExtension> junkExtensions() {
  // The table is a function-local static built once, so its indexes stay stable and match the
  // JunkSwitches order.
  static const std::array<JunkExtension, kJunkExtensionCount> table = {{
      {"$$$", "임시파일", {}},
      {"ASV", "일정 시간마다 생기는 파일", {}},
      {"BAK", "백업파일", {"DATA.BAK", "Data.bak", "OPA11.BAK", "opa11.bak", "OPA12.BAK", "opa12.bak"}},
      {"CHK", "CHKDSK를 써서 복원된 파일", {}},
      {"DMP", "메모리의 덤프 파일", {}},
      {"GID", "도움말 관련 생성파일", {}},
      {"LOG", "로그파일",
       {"ntuser.dat.LOG", "UsrClass.dat.LOG", "UNINSTALL.LOG", "Uninstall.log", "INSTALL.LOG",
        "Install.log"}},
      {"OLD", "백업파일의 총칭", {}},
      {"SYD", "QEMM, 기동 파일 백업", {}},
      {"TMP", "윈도우 임시파일", {"hpqgends.tmp", "Hpqgends.tmp"}},
      {"WBK", "문서관련 백업파일", {}},
  }};
  return table;
}

int junkExtensionIndex(std::string_view upperExtension) {
  const auto table = junkExtensions();
  for (size_t i = 0; i < table.size(); ++i)
    if (upperExtension == table[i].extension) return static_cast<int>(i);
  return -1;
}

std::string extensionOf(std::string_view path) {
  // "C:\a\b.tmp" gives "TMP". A dot in a folder name counts too: "C:\x.y\file" gives "Y\FILE",
  // which matches no extension.
  const size_t dot = path.rfind('.');
  return text::toUpperAscii(dot == std::string_view::npos ? path : path.substr(dot + 1));
}

std::string_view containingFolderName(std::string_view path) {
  // The file name is cut off and afterLastBackslash is taken of what remains. A path with no
  // backslash gives an empty name, which no special name matches.
  const size_t last = path.rfind('\\');
  if (last == std::string_view::npos) return {};
  return text::afterLastBackslash(path.substr(0, last));
}

bool isSpecialFolderName(std::string_view name) {
  return name == "Cookies" || name == "Temp" || name == "Temporary Internet Files" ||
         name == "Recent";
}

bool isCacheFolder(std::string_view path, std::string_view name) {
  // The "Temporary Internet Files" text may appear anywhere in the path. The folder itself and
  // Content.IE5 are never reported as cache folders.
  return path.find("Temporary Internet Files") != std::string_view::npos &&
         name != "Temporary Internet Files" && name != "Content.IE5" && !isKeptOfficeFolder(path, name);
}

bool isKeptOfficeFolder(std::string_view path, std::string_view name) {
  return path.find("Temporary Internet Files") != std::string_view::npos &&
         (name == "Content.Outlook" || name == "Content.Word" || name == "Content.MSO");
}

bool switchSearched(std::string_view switchText) {
  return switchText == "1" || switchText == "default";
}

bool isJunkFile(std::string_view path, std::string_view name, const JunkSwitches& switches) {
  const int index = junkExtensionIndex(extensionOf(path));
  // When the extension is not listed, a file is junk only if its folder is a special one, and
  // index.dat and desktop.ini are always kept.
  if (index < 0)
    return isSpecialFolderName(containingFolderName(path)) && name != "index.dat" &&
           name != "desktop.ini";
  // A listed extension whose switch is off is never junk, even inside a special folder.
  if (!switches[static_cast<size_t>(index)]) return false;
  const auto& exceptions = junkExtensions()[static_cast<size_t>(index)].exceptions;
  // Exceptions compare with exact case, which is why the table lists both spellings.
  return std::none_of(exceptions.begin(), exceptions.end(),
                      [&](const char* exception) { return name == exception; });
}

}  // namespace tools
