/*
 * Pins down the text, length and capacity of a growable character buffer, and the printf-like
 * appendFormat that writes to its end. Length leaves out the closing NUL while capacity counts it,
 * so "hello" has length 5 and capacity 6.
 */
#include "util/text_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Goes by the stored length, not the NUL, so a wrong length shows up in the comparison.
std::string text(const TextBuffer& b) { return std::string(b.getData(), b.getLength()); }

TEST(TextBuffer, ConstructionForms) {
  TextBuffer empty;
  EXPECT_EQ(empty.getLength(), 0u);
  EXPECT_EQ(empty.getCapacity(), 32u);
  EXPECT_STREQ(empty.getData(), "");

  TextBuffer sized(5);
  EXPECT_EQ(sized.getCapacity(), 5u);

  TextBuffer fromString("hello");
  EXPECT_EQ(fromString.getLength(), 5u);
  EXPECT_EQ(fromString.getCapacity(), 6u);

  TextBuffer fromCount("hello world", 4);
  EXPECT_STREQ(fromCount.getData(), "hell");
  EXPECT_EQ(fromCount.getCapacity(), 5u);

  TextBuffer grown;
  grown.append("0123456789012345678901234567890123456789");
  TextBuffer copy(grown);
  EXPECT_EQ(text(copy), text(grown));
  // A copy takes over the capacity, here 64 for 40 characters, but has storage of its own.
  EXPECT_EQ(copy.getCapacity(), grown.getCapacity());
  EXPECT_NE(copy.getData(), grown.getData());
}

TEST(TextBuffer, GrowsToSixtyFourAtThirtyOneCharacters) {
  TextBuffer b;
  for (int i = 0; i < 30; i++) b.append("x");
  EXPECT_EQ(b.getCapacity(), 32u);
  // 31 characters and the NUL would just fill 32 bytes, yet this append already doubles the
  // storage.
  b.append("x");
  EXPECT_EQ(b.getLength(), 31u);
  EXPECT_EQ(b.getCapacity(), 64u);
}

TEST(TextBuffer, GrowthDoublesAsOftenAsNeeded) {
  TextBuffer b(2);
  b.append("0123456789");  // needs 11 bytes: 2 -> 4 -> 8 -> 16
  EXPECT_EQ(b.getCapacity(), 16u);
  EXPECT_STREQ(b.getData(), "0123456789");
  b.assign("short");
  EXPECT_EQ(b.getCapacity(), 16u);  // storage never shrinks
  EXPECT_STREQ(b.getData(), "short");
}

TEST(TextBuffer, InsertBounds) {
  TextBuffer b("abc");
  EXPECT_TRUE(b.insert(3, "de", 2));
  EXPECT_STREQ(b.getData(), "abcde");
  // Position 5, the length, would still be accepted; 6 lies past the end, so the insert is refused
  // and the text stays as it was.
  EXPECT_FALSE(b.insert(6, "x", 1));
  EXPECT_STREQ(b.getData(), "abcde");
  EXPECT_TRUE(b.insert(0, "<", 1));
  EXPECT_TRUE(b.insert(3, "|", 1));
  EXPECT_STREQ(b.getData(), "<ab|cde");
  EXPECT_EQ(b.getLength(), 7u);
}

TEST(TextBuffer, EraseBounds) {
  TextBuffer b("abcdef");
  EXPECT_TRUE(b.erase(6, 0));
  EXPECT_STREQ(b.getData(), "abcdef");
  // 4 + 3 passes the length of 6: the whole erase is refused, not cut short to two characters.
  EXPECT_FALSE(b.erase(4, 3));
  EXPECT_FALSE(b.erase(7, 0));
  EXPECT_STREQ(b.getData(), "abcdef");
  EXPECT_TRUE(b.erase(1, 2));
  EXPECT_STREQ(b.getData(), "adef");
  EXPECT_TRUE(b.erase(0, 4));
  EXPECT_STREQ(b.getData(), "");
}

TEST(TextBuffer, Find) {
  TextBuffer b("a\nb\n");
  unsigned at = 99;
  EXPECT_TRUE(b.find('\n', 0, &at));
  EXPECT_EQ(at, 1u);
  // The start position is itself searched, and the result counts from the start of the buffer, not
  // from there.
  EXPECT_TRUE(b.find('\n', 2, &at));
  EXPECT_EQ(at, 3u);
  EXPECT_FALSE(b.find('z', 0, &at));
  EXPECT_FALSE(b.find('\0', b.getLength(), &at));  // the NUL is not text
  EXPECT_TRUE(b.find('a', 0));
}

TEST(TextBuffer, AppendAndInsertFromItself) {
  TextBuffer b("abcdefghijklmnopqrstuvwxyz012345");  // full: growth on the next append
  b.append(b);
  EXPECT_EQ(text(b), "abcdefghijklmnopqrstuvwxyz012345abcdefghijklmnopqrstuvwxyz012345");
  TextBuffer c("xy");
  // The source overlaps the tail that moves to make room, and the storage must grow too; the
  // inserted text must still be the old "xy".
  c.insert(1, c.getData(), 2);
  EXPECT_STREQ(c.getData(), "xxyy");
}

TEST(TextBuffer, Concatenation) {
  TextBuffer b("mid");
  EXPECT_STREQ(("<" + b).getData(), "<mid");
  EXPECT_STREQ((b + ">").getData(), "mid>");
  TextBuffer assigned;
  assigned = b;
  EXPECT_STREQ(assigned.getData(), "mid");
}

TEST(AppendFormat, Conversions) {
  struct Case {
    const char* expected;
    // Lambdas without captures convert to this plain function pointer, so each case builds its own
    // buffer.
    TextBuffer (*make)();
  };
  const Case cases[] = {
      {"1.5, -2, 1e+20",
       [] {
         TextBuffer b;
         appendFormat(b, "%g, %g, %g", 1.5, -2.0, 1e20);
         return b;
       }},
      {"-12 ff FF",
       [] {
         TextBuffer b;
         appendFormat(b, "%d %x %X", -12, 255, 255);
         return b;
       }},
      {"0.250000|name|%",
       [] {
         TextBuffer b;
         appendFormat(b, "%f|%s|%%", 0.25, "name");
         return b;
       }},
      {"ab7",
       [] {
         TextBuffer b;
         appendFormat(b, "a%qb%d", 7);
         return b;
       }},  // %q takes no argument
      {"end",
       [] {
         TextBuffer b;
         // A lone percent sign at the end of the format writes nothing.
         appendFormat(b, "end%");
         return b;
       }},
      {"pre: 3",
       [] {
         TextBuffer b("pre");
         appendFormat(b, ": %d", 3);
         return b;
       }},
      {"%5d",
       [] {
         TextBuffer b;
         // The pair of percent signs is used up first, so "5d" is plain text and needs no
         // argument.
         appendFormat(b, "%%5d");
         return b;
       }},
  };
  for (const Case& c : cases) EXPECT_EQ(text(c.make()), c.expected);
}

TEST(AppendFormat, HugeDoubleIsWhole) {
  TextBuffer b;
  // The result is far longer than the initial 32 bytes and must arrive uncut.
  appendFormat(b, "%f", 1e300);
  EXPECT_EQ(b.getLength(), 301u + 7u);  // 301 digits, a point and six decimals
  EXPECT_EQ(b.getData()[0], '1');
}

}  // namespace
