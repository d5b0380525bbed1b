/*
 * Checks how Tokenizer cuts a line into numbers, words and single characters, and how long the
 * returned pointers stay usable. Tokens live in a ring of slots whose size is set at construction,
 * so a later call can overwrite an earlier token. isWordChar decides which characters may begin a
 * word.
 */
#include "util/tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies each token into a string at once, because the single slot is overwritten by the next
// call.
std::vector<std::string> tokens(const char* line) {
  Tokenizer tokenizer(1);
  tokenizer.setText(line);
  std::vector<std::string> out;
  while (const char* token = tokenizer.getToken(isWordChar)) out.push_back(token);
  return out;
}

using Tokens = std::vector<std::string>;

TEST(Tokenizer, SplitsNumbersWordsAndSingleCharacters) {
  struct Case {
    const char* line;
    Tokens expected;
  };
  // A digit starts a number, which takes in further digits and points, so "1.2.3" stays whole. A
  // leading minus or point stands alone. Digits may continue a word but not begin one: "pos2" is
  // one token, "12abc" two.
  const Case cases[] = {
      {"setpos -12.5, 3 4", {"setpos", "-", "12.5", ",", "3", "4"}},
      {".5 1.2.3", {".", "5", "1.2.3"}},
      {"12abc", {"12", "abc"}},
      {"pos2 _x9", {"pos2", "_x9"}},
      {" \t\r\n ", {}},
      {"", {}},
      {"end", {"end"}},
      {"1.5e3", {"1.5", "e3"}},
      {"a+b", {"a", "+", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(tokens(c.line), c.expected) << c.line;
}

TEST(Tokenizer, OneSlotIsReused) {
  Tokenizer tokenizer(1);
  tokenizer.setText("ab longer x");
  const char* first = tokenizer.getToken(isWordChar);
  ASSERT_STREQ(first, "ab");
  // From here on first must not be read, as its slot now serves the longer word.
  const char* second = tokenizer.getToken(isWordChar);
  EXPECT_STREQ(second, "longer");
  const char* third = tokenizer.getToken(isWordChar);
  EXPECT_STREQ(third, "x");
  EXPECT_EQ(third, second);  // a shorter token reuses the enlarged slot
  EXPECT_EQ(tokenizer.getToken(isWordChar), nullptr);
}

TEST(Tokenizer, SeveralSlotsKeepEarlierTokens) {
  Tokenizer tokenizer(3);
  tokenizer.setText("a b c d");
  const char* a = tokenizer.getToken(isWordChar);
  const char* b = tokenizer.getToken(isWordChar);
  const char* c = tokenizer.getToken(isWordChar);
  EXPECT_STREQ(a, "a");
  EXPECT_STREQ(b, "b");
  EXPECT_STREQ(c, "c");
  // With three slots a token survives two further calls; this fourth one overwrites "a".
  const char* d = tokenizer.getToken(isWordChar);
  EXPECT_STREQ(d, "d");
  EXPECT_EQ(d, a);  // the ring came round to the first slot
}

TEST(Tokenizer, SetTextStartsAgainAndNoTextGivesNothing) {
  Tokenizer tokenizer(1);
  EXPECT_EQ(tokenizer.getToken(isWordChar), nullptr);
  tokenizer.setText("one two");
  EXPECT_STREQ(tokenizer.getToken(isWordChar), "one");
  // New text discards the unread "two".
  tokenizer.setText("three");
  EXPECT_STREQ(tokenizer.getToken(isWordChar), "three");
  EXPECT_EQ(tokenizer.getToken(isWordChar), nullptr);
}

TEST(Tokenizer, WordCharacters) {
  EXPECT_TRUE(isWordChar('a'));
  EXPECT_TRUE(isWordChar('Z'));
  EXPECT_TRUE(isWordChar('_'));
  EXPECT_FALSE(isWordChar('5'));
  EXPECT_FALSE(isWordChar('-'));
  // This byte is negative where char is signed, and is still no letter.
  EXPECT_FALSE(isWordChar(static_cast<char>(0xE9)));
}

}  // namespace
