// GrowableArray: the framework's one growable array (capacity, count,
// storage). The first insertion makes room for 32 elements; a full array
// doubles its capacity. Elements are moved, never shared; the array owns
// only the storage, not what pointer elements point at.
#pragma once

#include <cassert>
#include <cstdlib>
#include <new>  // placement new
#include <utility>

template <typename T>
class GrowableArray {
 public:
  static constexpr unsigned kFirstCapacity = 32;

  GrowableArray() = default;
  GrowableArray(const GrowableArray&) = delete;
  GrowableArray& operator=(const GrowableArray&) = delete;
  GrowableArray(GrowableArray&& other) noexcept { swap(other); }
  GrowableArray& operator=(GrowableArray&& other) noexcept {
    if (this != &other) {
      clear();
      release();
      swap(other);
    }
    return *this;
  }
  ~GrowableArray() {
    clear();
    release();
  }

  unsigned getCount() const { return count; }
  unsigned getCapacity() const { return capacity; }
  bool isEmpty() const { return count == 0; }

  T& operator[](unsigned index) {
    assert(index < count);
    return items[index];
  }
  const T& operator[](unsigned index) const {
    assert(index < count);
    return items[index];
  }
  T* begin() { return items; }
  T* end() { return items + count; }
  const T* begin() const { return items; }
  const T* end() const { return items + count; }

  // Appends a value and returns its index.
  unsigned add(T value) {
    if (count == capacity) grow();
    new (&items[count]) T(std::move(value));
    return count++;
  }

  // Removes the element at index, keeping the order of the rest.
  void removeAt(unsigned index) {
    assert(index < count);
    for (unsigned i = index; i + 1 < count; i++) items[i] = std::move(items[i + 1]);
    items[--count].~T();
  }

  // Destroys every element; the storage stays.
  void clear() {
    for (unsigned i = 0; i < count; i++) items[i].~T();
    count = 0;
  }

 private:
  void grow() {
    unsigned newCapacity = capacity == 0 ? kFirstCapacity : capacity * 2;
    // NOLINTNEXTLINE(bugprone-sizeof-expression): T may be a pointer, the element
    T* grown = static_cast<T*>(std::malloc(sizeof(T) * newCapacity));
    if (grown == nullptr) std::abort();  // out of memory is fatal
    for (unsigned i = 0; i < count; i++) {
      new (&grown[i]) T(std::move(items[i]));
      items[i].~T();
    }
    std::free(items);
    items = grown;
    capacity = newCapacity;
  }
  void release() {
    std::free(items);
    items = nullptr;
    capacity = 0;
  }
  void swap(GrowableArray& other) {
    std::swap(items, other.items);
    std::swap(count, other.count);
    std::swap(capacity, other.capacity);
  }

  T* items = nullptr;
  unsigned count = 0;
  unsigned capacity = 0;
};
