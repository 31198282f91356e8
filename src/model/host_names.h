// The host names of one window's entries, kept for the long-name view
// (switch 829): each entry's host name and, where the code page holds it,
// its code-page form, which the screen shows as ordinary cells. An entry
// finds its names by the number in its record, so the sort, which swaps
// whole records, keeps them together. Also the narrowed view an
// incremental search leaves on the host names.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kd {

class HostNames {
 public:
  void clear() {
    bytes_.clear();
    names_.clear();
  }
  // The number an entry keeps (from 1; 0 stands for none).
  std::uint32_t add(std::string_view host, std::string_view text);
  std::string_view host(std::uint32_t id) const { return at(id, names_[id - 1].hostSize, 0); }
  // Empty when the screen draws the host name as host text.
  std::string_view text(std::uint32_t id) const {
    const Name& n = names_[id - 1];
    return n.textSame ? host(id) : at(id, n.textSize, n.hostSize);
  }
  bool has(std::uint32_t id) const { return id >= 1 && id <= names_.size(); }

 private:
  struct Name {
    std::uint32_t offset;
    std::uint16_t hostSize, textSize;
    bool textSame;
  };
  std::string_view at(std::uint32_t id, std::size_t size, std::size_t skip) const {
    return std::string_view(bytes_).substr(names_[id - 1].offset + skip, size);
  }
  std::string bytes_;
  std::vector<Name> names_;
};

// What a window shows of its host names.
struct WindowHostNames {
  HostNames names;
  // An incremental search on the host names narrows the listing of the
  // directory it was typed in to the names the pattern matches (empty:
  // none); the window's DOS mask still applies below it.
  std::string filter;  // the typed pattern, DOS text
  std::string filterPath;
};

}  // namespace kd
