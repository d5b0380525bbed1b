// TextBuffer: the framework's growable, NUL-terminated single-byte string.
//
// The storage is never null and always one byte longer than the text at
// least. When room for n characters is needed and n + 1 is not less than the
// capacity, the capacity doubles (as often as needed) until it holds n + 1;
// storage never shrinks. Copies are deep.
#pragma once

class TextBuffer {
 public:
  TextBuffer();
  explicit TextBuffer(unsigned capacity);
  TextBuffer(const char* text);  // NOLINT: converting, like a string literal
  TextBuffer(const char* text, unsigned count);
  TextBuffer(const TextBuffer& other);
  TextBuffer& operator=(const TextBuffer& other);
  ~TextBuffer();

  const char* getData() const { return data; }
  unsigned getLength() const { return length; }
  unsigned getCapacity() const { return capacity; }

  void assign(const char* text);
  void assign(const TextBuffer& text);
  void assign(const char* text, unsigned count);

  void append(const char* text);
  void append(const TextBuffer& text);
  void append(const char* text, unsigned count);

  // False, changing nothing, when index is past the end.
  bool insert(unsigned index, const char* text, unsigned count);
  // False, changing nothing, when index + count reaches past the end.
  bool erase(unsigned index, unsigned count);
  // The first position at or after start holding c; false when start is not
  // inside the text or there is none.
  bool find(char c, unsigned start, unsigned* foundIndex = nullptr) const;

 private:
  // Capacity that holds count characters under the doubling rule.
  unsigned grownCapacity(unsigned count) const;

  char* data;
  unsigned length;
  unsigned capacity;
};

TextBuffer operator+(const char* left, const TextBuffer& right);
TextBuffer operator+(const TextBuffer& left, const char* right);

// Appends printf-like text. Understands %d %x %X (int), %f %g (double),
// %s (C string) and %%; no flags, widths or precisions. Any other character
// after % appends nothing and takes no argument.
void appendFormat(TextBuffer& buffer, const char* format, ...);
