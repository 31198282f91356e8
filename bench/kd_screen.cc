/*
 * Tells a fully drawn screen from a partial one by the text on two of its rows.
 */
#include "kd_screen.h"

#include <string>

namespace kd::bench {

// Searching again after the first "free" keeps one window's figures from passing for both.
bool KdFrame(const kd::test::Screen& s) {
  int half = s.columns / 2;
  std::string status = s.row(s.rows - 2);
  std::size_t firstFree = status.find("free");
  return s.at(5, 0).text == "╔" && s.at(5, half).text == "╔" && status.find("files(") != std::string::npos &&
         firstFree != std::string::npos && status.find("files(", firstFree) != std::string::npos &&
         status.find("free", firstFree + 4) != std::string::npos;
}

}  // namespace kd::bench
