// wildcardMatch, the notification filter and the decoding of change buffers,
// including buffers that lie about their own layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "agent/change_decoder.h"
#include "agent/notification_filter.h"

namespace {

using agent::ChangeKind;
using agent::Notification;
using agent::NotificationFilter;
namespace ff = agent::filter_flag;

// The cases pin down the matcher's rules. `*` matches any run, including an empty one, and `?`
// matches exactly one character. Comparison is case-sensitive, and the whole text must match:
// "x.exe.txt" fails "*.exe". Two of the cases: "a" against "?*?" fails because the pattern needs
// at least two characters, and "abcb" against "a*bd" fails because the text must end in "bd".
TEST(WildcardMatch, Table) {
  struct Case {
    const char* text;
    const char* pattern;
    bool match;
  };
  const Case cases[] = {
      {"b.exe", "*.exe", true},     {"b.txt", "*.exe", false},   {"B.EXE", "*.exe", false},
      {"abc", "a?c", true},         {"ac", "a?c", false},        {"", "*", true},
      {"", "", true},               {"a", "", false},            {"abc", "a*", true},
      {"a", "a**", true},           {"aXbXc", "a*b*c", true},    {"abcbd", "a*bd", true},
      {"abcb", "a*bd", false},      {"mississippi", "m*iss*ppi", true},
      {"x.exe.txt", "*.exe", false}, {"abc", "*?", true},        {"a", "?*?", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(agent::wildcardMatch(c.text, c.pattern), c.match) << c.text << " ~ " << c.pattern;
}

// Each case builds a filter from flags, an include list, an exclude list and the root "C:\\w". The
// flags choose what the patterns are matched against: the file name, the full path (also the
// default with no flag), or the path relative to the root. A rename is judged on its new name, and
// a read error passes without patterns or the handler test.
TEST(NotificationFilter, PatternSubjectsAndHandlerTest) {
  const Notification exeDeep{ChangeKind::Added, "C:\\w\\sub\\b.exe", {}};
  const Notification txt{ChangeKind::Added, "C:\\w\\b.txt", {}};
  const Notification upper{ChangeKind::Added, "C:\\w\\B.EXE", {}};
  struct Case {
    const char* what;
    unsigned flags;
    const char* include;
    const char* exclude;
    Notification n;
    bool handlerSays;
    bool passes;
    int tests;
  };
  // `tests`: how often the handler's test ran (it runs before the patterns
  // with flag 16, after them otherwise, never with 32).
  const Case cases[] = {
      {"name only keeps b.exe anywhere", ff::kFileNameOnly, "*.exe", "", exeDeep, true, true, 1},
      {"name only drops b.txt", ff::kFileNameOnly, "*.exe", "", txt, true, false, 0},
      {"patterns are case-sensitive", ff::kFileNameOnly, "*.exe", "", upper, true, false, 0},
      {"full path pattern", ff::kFullPath, "C:\\w\\*", "", exeDeep, true, true, 1},
      {"no flag means full path", 0, "sub\\*", "", exeDeep, true, false, 0},
      {"relative path", ff::kRelativePath, "sub\\*", "", exeDeep, true, true, 1},
      {"exclude wins", ff::kFileNameOnly, "*", "*.txt", txt, true, false, 0},
      {"list of patterns", ff::kFileNameOnly, "*.com;*.txt", "", txt, true, true, 1},
      {"no patterns with flag 1", ff::kNoPatterns | ff::kFileNameOnly, "*.exe", "", txt, true, true, 1},
      {"handler test drops", ff::kFileNameOnly, "", "", txt, false, false, 1},
      {"handler test never runs with 32", ff::kFileNameOnly | ff::kNoHandlerTest, "", "", txt, false, true, 0},
      {"handler test first drops", ff::kFileNameOnly | ff::kHandlerTestFirst, "", "", txt, false, false, 1},
      {"handler test first runs before the patterns drop", ff::kFileNameOnly | ff::kHandlerTestFirst,
       "*.exe", "", txt, true, false, 1},
      {"handler test first runs once", ff::kFileNameOnly | ff::kHandlerTestFirst, "*.txt", "", txt, true,
       true, 1},
      {"rename passes on its new name", ff::kFileNameOnly, "*.exe", "",
       Notification{ChangeKind::Renamed, "C:\\w\\a.tmp", "C:\\w\\a.exe"}, true, true, 1},
      {"read errors always pass", ff::kFileNameOnly, "*.exe", "",
       Notification{ChangeKind::ReadError, "C:\\w", {}, 1022}, false, true, 0},
  };
  for (const Case& c : cases) {
    // With kRelativePath the root is taken off the path, so "C:\\w\\sub\\b.exe" is matched as
    // "sub\\b.exe" and "sub\\*" matches it. Without the flag the same pattern is matched against
    // the full path and fails.
    const NotificationFilter filter(c.flags, c.include, c.exclude, "C:\\w");
    int tests = 0;
    // The handler counts its calls and answers with `handlerSays`, so each case checks both the
    // verdict and whether the test ran before, after or instead of the patterns.
    const bool passes = filter.passes(c.n, [&](const Notification&) {
      ++tests;
      return c.handlerSays;
    });
    EXPECT_EQ(passes, c.passes) << c.what;
    EXPECT_EQ(tests, c.tests) << c.what;
  }
}

// Builds FILE_NOTIFY_INFORMATION records; `next` of 0 on the last.
struct BufferBuilder {
  std::vector<uint8_t> bytes;
  // Each call appends one record: a next offset of 0, the action, the declared name length in
  // bytes, and the UTF-16 name. The record is then padded with zeros to a multiple of 4, and its
  // start is returned. `nameBytes` changes only the declared length, never the bytes written. For
  // example, u"a" with nameBytes 400 declares 400 bytes, writes 2 and pads to 16 bytes in all.
  size_t add(uint32_t action, const std::u16string& name, uint32_t nameBytes = UINT32_MAX) {
    const size_t start = bytes.size();
    // UINT32_MAX stands for "declare the true length": two bytes per char16_t.
    const uint32_t length = nameBytes == UINT32_MAX ? static_cast<uint32_t>(name.size() * 2) : nameBytes;
    put(0);
    put(action);
    put(length);
    const size_t at = bytes.size();
    bytes.resize(at + name.size() * 2);
    std::memcpy(bytes.data() + at, name.data(), name.size() * 2);
    while (bytes.size() % 4) bytes.push_back(0);
    return start;
  }
  // The next offset is relative to the record that holds it, so both records must already be
  // added. A record that is never linked keeps 0 and ends the chain.
  void link(size_t from, size_t to) { set(from, static_cast<uint32_t>(to - from)); }
  // memcpy writes the value in host byte order and needs no alignment at `at`.
  void set(size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
  void put(uint32_t v) {
    const size_t at = bytes.size();
    bytes.resize(at + 4);
    set(at, v);
  }
};

// A successful read with bytes means changes. A successful read of zero bytes and error 1022 both
// mean the change list was lost. Any other error, such as 5 or 995, means the watch failed.
TEST(ChangeDecoder, WhatACompletedReadMeans) {
  using agent::ReadOutcome;
  struct Case {
    bool ok;
    unsigned long bytes;
    long error;
    ReadOutcome outcome;
  };
  const Case cases[] = {
      {true, 120, 0, ReadOutcome::Changes},
      {true, 0, 0, ReadOutcome::ChangesLost},     // the overflow signal: no records
      {false, 0, 1022, ReadOutcome::ChangesLost},  // ERROR_NOTIFY_ENUM_DIR
      {false, 0, 5, ReadOutcome::Failed},          // access denied: the folder went away
      {false, 0, 995, ReadOutcome::Failed},        // cancelled
  };
  for (const Case& c : cases)
    EXPECT_EQ(agent::classifyRead(c.ok, c.bytes, c.error), c.outcome) << c.ok << " " << c.bytes << " " << c.error;
}

// Five records in one chain. The old name (action 4) followed by the new name (action 5) merge
// into one Renamed, so five records give four notifications. Every name is joined to the root with
// a backslash, non-ASCII names included.
TEST(ChangeDecoder, ActionsAndARenameInOneBatch) {
  BufferBuilder b;
  const size_t r1 = b.add(1, u"새 파일.txt");
  const size_t r2 = b.add(4, u"old.txt");
  const size_t r3 = b.add(5, u"new.txt");
  const size_t r4 = b.add(3, u"sub\\m.txt");
  const size_t r5 = b.add(2, u"gone");
  b.link(r1, r2);
  b.link(r2, r3);
  b.link(r3, r4);
  b.link(r4, r5);
  // `malformed` starts true so the test shows that decode clears it for a well-formed buffer.
  agent::ChangeDecoder decoder("C:\\w");
  bool malformed = true;
  const auto out = decoder.decode(b.bytes.data(), b.bytes.size(), &malformed);
  EXPECT_FALSE(malformed);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].kind, ChangeKind::Added);
  EXPECT_EQ(out[0].path, "C:\\w\\새 파일.txt");
  EXPECT_EQ(out[1].kind, ChangeKind::Renamed);
  EXPECT_EQ(out[1].path, "C:\\w\\old.txt");
  EXPECT_EQ(out[1].newPath, "C:\\w\\new.txt");
  EXPECT_EQ(out[2].kind, ChangeKind::Modified);
  EXPECT_EQ(out[2].path, "C:\\w\\sub\\m.txt");
  EXPECT_EQ(out[3].kind, ChangeKind::Removed);
}

// The root already ends in a backslash, and the expected paths have no doubled separator. An old
// name that ends a batch produces nothing yet: the decoder holds it until the next decode call, so
// one decoder object must be used for successive reads.
TEST(ChangeDecoder, RenameAcrossTwoBatches) {
  agent::ChangeDecoder decoder("C:\\");
  bool malformed;
  BufferBuilder first;
  first.add(4, u"a.tmp");
  EXPECT_TRUE(decoder.decode(first.bytes.data(), first.bytes.size(), &malformed).empty());
  BufferBuilder second;
  second.add(5, u"a.exe");
  const auto out = decoder.decode(second.bytes.data(), second.bytes.size(), &malformed);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].kind, ChangeKind::Renamed);
  EXPECT_EQ(out[0].path, "C:\\a.tmp");
  EXPECT_EQ(out[0].newPath, "C:\\a.exe");
}

// An old name followed by anything but a new name is reported as a removal of the old name, then
// the following record is decoded as usual.
TEST(ChangeDecoder, AnOldNameWithoutItsNewNameIsARemoval) {
  BufferBuilder b;
  const size_t r1 = b.add(4, u"a");
  const size_t r2 = b.add(1, u"b");
  b.link(r1, r2);
  agent::ChangeDecoder decoder("C:\\");
  bool malformed;
  const auto out = decoder.decode(b.bytes.data(), b.bytes.size(), &malformed);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].kind, ChangeKind::Removed);
  EXPECT_EQ(out[0].path, "C:\\a");
  EXPECT_EQ(out[1].kind, ChangeKind::Added);
}

// A new name with no pending old name becomes an addition. A proper old/new pair later in the same
// buffer is still merged into a rename.
TEST(ChangeDecoder, ANewNameWithoutItsOldNameIsAnAddition) {
  BufferBuilder b;
  const size_t r1 = b.add(5, u"download.exe");
  const size_t r2 = b.add(4, u"a.tmp");
  const size_t r3 = b.add(5, u"a.exe");
  b.link(r1, r2);
  b.link(r2, r3);
  agent::ChangeDecoder decoder("C:\\d");
  bool malformed;
  const auto out = decoder.decode(b.bytes.data(), b.bytes.size(), &malformed);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].kind, ChangeKind::Added);
  EXPECT_EQ(out[0].path, "C:\\d\\download.exe");
  EXPECT_EQ(out[1].kind, ChangeKind::Renamed);
  EXPECT_EQ(out[1].newPath, "C:\\d\\a.exe");
}

// Every case must set `malformed`. `added` lists the paths that are still decoded. A next offset
// of 4000, outside the buffer, keeps its own record ("C:\\a") and stops the walk. An offset of 4,
// smaller than a header, yields nothing.
TEST(ChangeDecoder, HostileBuffers) {
  struct Case {
    const char* what;
    std::function<void(BufferBuilder&)> build;
    size_t cut;  // bytes taken off the end
    std::vector<std::string> added;
  };
  const Case cases[] = {
      {"next offset points outside",
       [](BufferBuilder& b) { b.set(b.add(1, u"a"), 4000); }, 0, {"C:\\a"}},
      {"next offset smaller than a header",
       [](BufferBuilder& b) { b.set(b.add(1, u"a"), 4); }, 0, {}},
      {"name length past the buffer",
       [](BufferBuilder& b) { b.add(1, u"a", 400); }, 0, {}},
      {"name length past its record",
       [](BufferBuilder& b) {
         // This record is 16 bytes, but it declares a 40-byte name, which runs past the next
         // record's start. The record is dropped, yet its link still leads to "c", which is
         // decoded.
         const size_t r1 = b.add(1, u"ab", 40);
         b.link(r1, b.add(1, u"c"));
       }, 0, {"C:\\c"}},
      {"odd name length", [](BufferBuilder& b) { b.add(1, u"ab", 3); }, 0, {}},
      {"zero-length name", [](BufferBuilder& b) { b.add(1, u"", 0); }, 0, {}},
      {"buffer shorter than a header", [](BufferBuilder& b) { b.add(1, u"a"); }, 12, {}},
      {"empty buffer", [](BufferBuilder&) {}, 0, {}},
  };
  for (const Case& c : cases) {
    BufferBuilder b;
    c.build(b);
    // The cut is clamped to the buffer size so the empty-buffer case cannot wrap. For "buffer
    // shorter than a header", the 16-byte record for "a" is cut by 12, leaving 4 bytes.
    b.bytes.resize(b.bytes.size() - std::min(c.cut, b.bytes.size()));
    agent::ChangeDecoder decoder("C:\\");
    // `malformed` starts false so each case proves that decode sets it.
    bool malformed = false;
    std::vector<std::string> added;
    for (const Notification& n : decoder.decode(b.bytes.data(), b.bytes.size(), &malformed))
      added.push_back(n.path);
    EXPECT_TRUE(malformed) << c.what;
    EXPECT_EQ(added, c.added) << c.what;
  }
}

}  // namespace
