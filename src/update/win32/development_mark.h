// The mark of a development build: a program that trusts the repository's
// public test key says so with a badge of its own, on the information page
// and in the program-information window (no text of theirs changes).
#pragma once

#include <windows.h>

namespace update {

inline constexpr const char* kDevelopmentBuildText = "개발용 빌드";
inline constexpr int kDevelopmentBuildMarkId = 1190;

// The badge at `place` of `parent` in a development build; nullptr in a
// build that trusts its own key.
HWND addDevelopmentBuildMark(HWND parent, RECT place);

}  // namespace update
