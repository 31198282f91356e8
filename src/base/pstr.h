// Length-prefixed strings of fixed capacity, laid out as DOS programs keep
// them: one length byte, then N character bytes. Stores cut to capacity.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kd {

template <std::size_t N>
struct PStr {
  static_assert(N >= 1 && N <= 255, "a length byte holds at most 255");
  std::uint8_t len = 0;
  char data[N] = {};

  PStr() = default;
  PStr(std::string_view s) { assign(s); }  // NOLINT: strings convert freely

  static constexpr std::size_t capacity() { return N; }

  // The length byte may come from a block written by someone else: never
  // trust it past the capacity.
  std::size_t size() const { return std::min<std::size_t>(len, N); }
  bool empty() const { return size() == 0; }
  std::string_view view() const { return {data, size()}; }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }  // NOLINT

  void assign(std::string_view s) {
    std::size_t n = std::min(s.size(), N);
    std::memcpy(data, s.data(), n);
    len = static_cast<std::uint8_t>(n);
  }
  PStr& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  void clear() { len = 0; }
  void append(std::string_view s) {
    std::string t = str();
    t.append(s);
    assign(t);
  }
  void push_back(char c) { append(std::string_view(&c, 1)); }
  char operator[](std::size_t i) const { return i < N ? data[i] : '\0'; }
  char back() const { return size() ? data[size() - 1] : '\0'; }

  friend bool operator==(const PStr& a, const PStr& b) { return a.view() == b.view(); }
  friend bool operator==(const PStr& a, std::string_view b) { return a.view() == b; }
};

static_assert(sizeof(PStr<67>) == 68);
static_assert(sizeof(PStr<127>) == 128);

}  // namespace kd
