// One of the two file windows. Users, KD.DEF and the state block number
// them 1 and 2; the filer's arrays index them 0 and 1.
#pragma once

namespace kd {

class Window {
 public:
  // Anything but 2 is window 1, so a damaged window byte still names one.
  constexpr explicit Window(int number) : number_(number == 2 ? 2 : 1) {}

  constexpr int number() const { return number_; }
  constexpr int index() const { return number_ - 1; }
  constexpr Window other() const { return Window(3 - number_); }
  friend constexpr bool operator==(Window, Window) = default;

 private:
  int number_;
};

inline constexpr Window kWindow1{1};
inline constexpr Window kWindow2{2};

}  // namespace kd
