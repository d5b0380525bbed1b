/*
 * Checks that ErrorLog cuts added text into one entry per line and joins the entries again with a
 * line feed after each. Tests on a local log cover splitting, joining and growth; one more goes
 * through logError and getErrorLogText to the program-wide errorLog. The joined text comes back as
 * an allocated buffer that the caller has to free.
 */
#include "framework/error_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Copies the text before freeing the buffer, so tests can compare it without owning it.
std::string joined(const ErrorLog& log) {
  char* text = log.joinText();
  std::string result = text;
  std::free(text);
  return result;
}

struct SplitCase {
  const char* text;
  std::vector<std::string> entries;
};

// Prints line breaks as visible escapes, which keeps a case on one line of the report.
std::ostream& operator<<(std::ostream& out, const SplitCase& c) {
  out << '"';
  for (const char* p = c.text; *p != '\0'; p++) {
    if (*p == '\n') out << "\\n";
    else if (*p == '\r') out << "\\r";
    else out << *p;
  }
  return out << '"';
}

class ErrorLogSplit : public testing::TestWithParam<SplitCase> {};

// Compares the entries in order, including empty ones.
TEST_P(ErrorLogSplit, StoresOneEntryPerLine) {
  ErrorLog log;
  log.addText(GetParam().text);
  std::vector<std::string> entries;
  for (unsigned i = 0; i < log.getCount(); i++) entries.push_back(log[i]);
  EXPECT_EQ(entries, GetParam().entries);
}

// Text before the first run of breaks becomes an entry even when empty, but nothing follows the
// last run. So "\r\r\n\n" gives a single empty entry and "a\n\nb\r\n" gives two.
INSTANTIATE_TEST_SUITE_P(Texts, ErrorLogSplit,
                         testing::Values(SplitCase{"a\n\nb\r\n",
                                                   {"a", "b"}},        // a run of breaks is one separator
                                         SplitCase{"", {}},            // nothing at all
                                         SplitCase{"\nx", {"", "x"}},  // a leading break: empty first entry
                                         SplitCase{"one line", {"one line"}},  // no break at all
                                         SplitCase{"\r\r\n\n", {""}}));        // only breaks

TEST(ErrorLog, JoinsEntriesEachFollowedByALineFeed) {
  ErrorLog log;
  EXPECT_EQ(joined(log), "");
  log.addText("a\n\nb\r\n");
  log.addText("Couldn't load \"x.png\"");
  EXPECT_EQ(joined(log), "a\nb\nCouldn't load \"x.png\"\n");
}

TEST(ErrorLog, ProgramLogKeepsEveryLineLogged) {
  // The log is global and may hold messages already, so the test counts from here.
  unsigned before = errorLog.getCount();
  logError("first\nsecond");
  logError("");
  // Two lines from the first call and none from the empty text.
  ASSERT_EQ(errorLog.getCount(), before + 2);
  char* text = getErrorLogText();
  std::string all = text;
  std::free(text);
  // "first\nsecond\n" has 5 + 1 + 6 + 1 = 13 characters, so only the end of the log is compared.
  EXPECT_EQ(all.substr(all.size() - 13), "first\nsecond\n");
}

// Grows past the first capacity: every entry survives the move.
TEST(ErrorLog, KeepsEntriesAcrossGrowth) {
  ErrorLog log;
  std::string expected;
  for (int i = 0; i < 100; i++) {
    // Numbered lines, so a lost, repeated or swapped entry changes the joined text.
    std::string line = "line " + std::to_string(i);
    log.addText(line.c_str());
    expected += line + "\n";
  }
  EXPECT_EQ(joined(log), expected);
}

}  // namespace
