// 8.3 names: which host names show as themselves, and stable aliases in
// the manner of Samba's mangled names for all the others.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "machine/dos/code_page.h"
#include "machine/dos/name_bytes.h"

namespace kd::dos_detail {

// A valid DOS 8.3 name as it stands (case is not judged here): a base of 1
// to 8 characters, an optional dot and 1 to 3 extension characters, only
// characters DOS allows in names.
bool isShortName(std::string_view text, const CodePage& cp);
// CON, NUL, AUX, PRN, COM1-4, LPT1-3, with or without an extension.
bool isDeviceName(std::string_view upperText);
// A name a long-name call may give a host file: no control characters,
// none of \ / : * ? " < > |, not "." or "..".
bool isLongName(std::string_view text, const CodePage& cp);
bool hasWildcards(std::string_view text);

// An 8.3 name of at most 12 bytes, kept inline: a directory of 100,000
// names makes no allocation for them. Names hold no NUL, so the zeros
// after the name give its length.
struct ShortName {
  char c[12] = {};
  ShortName() = default;
  explicit ShortName(std::string_view s) { assign(s); }
  void assign(std::string_view s) {
    std::size_t n = s.size() < 12 ? s.size() : 12;
    for (std::size_t i = 0; i < 12; ++i) c[i] = i < n ? s[i] : '\0';
  }
  bool empty() const { return c[0] == '\0'; }
  // The zeros are all after the name, so its length is where the last
  // byte that is not zero stands: two loads and a count of leading zero
  // bits, for a size asked for at every compare and hash.
  std::size_t size() const {
    if constexpr (std::endian::native == std::endian::little) {
      std::uint64_t low = 0;
      std::uint32_t high = 0;
      std::memcpy(&low, c, 8);
      std::memcpy(&high, c + 8, 4);
      if (high) return 12 - std::size_t(std::countl_zero(high)) / 8;
      return 8 - std::size_t(std::countl_zero(low)) / 8;
    } else {
      const void* end = std::memchr(c, '\0', 12);
      return end ? std::size_t(static_cast<const char*>(end) - c) : 12;
    }
  }
  std::string_view view() const { return {c, size()}; }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }  // NOLINT
  friend bool operator==(const ShortName& a, const ShortName& b) { return std::memcmp(a.c, b.c, 12) == 0; }
  friend bool operator==(const ShortName& a, std::string_view b) { return a.view() == b; }
};
static_assert(sizeof(ShortName) == 12 && alignof(ShortName) == 1);

// One host name of a directory and the DOS names it gets, in 18 bytes
// with no alignment: a directory of 100,000 names holds as many. The host
// bytes, followed by the code-page form where that differs, live in the
// name bytes the owner of the slots keeps.
class NameSlot {
 public:
  NameSlot() = default;
  // bytes holds the host name (hostSize bytes) and, when textApart, what
  // apartForms() gives after it; names are at most 255 bytes. type is the
  // directory entry's type (DT_DIR ...).
  NameSlot(NameRef bytes, std::size_t hostSize, bool textOk, bool textApart, unsigned char type)
      : bytes_(bytes),
        hostSize_(std::uint8_t(hostSize)),
        textOk_(textOk),
        textApart_(textApart),
        type_(type & 0xF) {}
  // The bytes of a name whose code-page form differs from it: the host
  // name, the length of the code-page form in one byte (rare enough to
  // be kept there and not in every slot), the code-page form.
  static std::string apartForms(std::string_view host, std::string_view text) {
    std::size_t size = text.size() < 255 ? text.size() : 255;
    return std::string(host) + char(size) + std::string(text.substr(0, size));
  }
  // The exact host bytes, in the name bytes the slot was made with.
  std::string_view host(const NameBytes& b) const { return b.at(bytes_, hostSize_); }
  // The code-page form, when convertible (textOk).
  std::string_view text(const NameBytes& b) const {
    if (!textApart_) return host(b);
    std::size_t size = static_cast<unsigned char>(b.at(bytes_, hostSize_ + 1).back());
    return b.at(bytes_, hostSize_ + 1 + size).substr(hostSize_ + 1);
  }
  bool textOk() const { return textOk_; }
  unsigned char type() const { return type_; }

  ShortName shortName;  // the 8.3 name or alias, upper case

 private:
  NameRef bytes_;
  std::uint8_t hostSize_ = 0;

 public:
  bool ownName : 1 = false;  // the short name is the host name's own
  // The machine removed the name: a listing that took the removal in
  // place keeps the slot (the others stay where they are) and skips it.
  bool gone : 1 = false;

 private:
  bool textOk_ : 1 = false;
  bool textApart_ : 1 = false;
  unsigned char type_ : 4 = 0;
};
static_assert(sizeof(NameSlot) == 18);

// The alias of one host name: a few cleaned lead characters, base-36 hash
// digits of the exact host bytes (and the salt), "~" at the seventh place,
// up to three cleaned extension characters. On the double-byte machine
// the lead and extension characters are the name's own Shift-JIS ones.
// text is the code-page form of host, when textOk.
ShortName makeAlias(std::string_view host, std::string_view text, bool textOk, std::uint32_t salt,
                    const CodePage& cp);
// An ASCII character as an alias keeps it (upper case), or 0 for one it drops.
char cleanAliasChar(unsigned char c);

// The aliases names were passed over for, so that a name added or taken
// away later hands them on as a read of the whole directory would. That
// read gives every name the first of its aliases (salt 0, 1, ...) that no
// kept name and no smaller host name holds: a name's alias depends on the
// names before it alone, and so does each of the few that move after it.
class AliasTries {
 public:
  // The salt of the alias slot holds (0 for most).
  std::uint32_t saltOf(std::uint32_t slot) const {
    auto it = salts_.find(slot);
    return it == salts_.end() ? 0 : it->second;
  }
  void setSalt(std::uint32_t slot, std::uint32_t salt);
  // Slot tried key with this salt and another name held it.
  void passedOver(const ShortName& key, std::uint32_t slot, std::uint32_t salt);
  void unpass(const ShortName& key, std::uint32_t slot, std::uint32_t salt);
  // Calls f(slot, salt) for every name passed over for key.
  template <class F>
  void forEachPassed(const ShortName& key, F f) const {
    auto [from, to] = passed_.equal_range(hashOf(key));
    for (auto it = from; it != to; ++it)
      if (it->second.key == key) f(it->second.slot, it->second.salt);
  }
  // The slots moved to moved[old] (kNoSlot: gone).
  void remap(const std::vector<std::uint32_t>& moved, std::uint32_t noSlot);
  void clear() {
    salts_.clear();
    passed_.clear();
  }

 private:
  struct Passed {
    ShortName key;
    std::uint32_t slot, salt;
  };
  static std::uint64_t hashOf(const ShortName& key);
  std::unordered_map<std::uint32_t, std::uint32_t> salts_;  // of the names not on their first alias
  std::unordered_multimap<std::uint64_t, Passed> passed_;   // by the hash of the key
};

// Short names to slot indices: open addressing in one allocation of four
// bytes an entry, a quarter as many again as there are names; the key of
// an entry is the short name of its slot, so a directory of 100,000 names
// stays within the processor's caches.
class ShortTable {
 public:
  // Gone: the entry of a removed name, passed over by every look-up.
  enum State : std::uint8_t { Empty, Kept, Twin, TwinExact, Dead, Alias, Gone };
  static constexpr std::uint8_t kStateBits = 0x7;  // of an entry's last byte
  // Four bytes: the slot index in three single bytes (so the entry needs
  // no alignment), and 5 high bits of the key's hash with the state; a tag
  // that matches by chance one time in 32 costs one look at the slot. A
  // table of more than 2^24 entries keeps the index's top 5 bits in place
  // of the tag, and looks at the slot every time.
  struct Cell {
    std::uint8_t b[4] = {};
  };
  static_assert(sizeof(Cell) == 4);
  static constexpr std::size_t kNarrowCells = std::size_t(1) << 24;
  static constexpr std::size_t kMostSlots = std::size_t(1) << 29;  // what an index reaches
  // An entry of the table, to read and change.
  class Entry {
   public:
    std::uint32_t index() const { return indexIn(*c_, wide_); }
    void setIndex(std::uint32_t i) {
      for (int k = 0; k < 3; ++k) c_->b[k] = std::uint8_t(i >> (8 * k));
      if (wide_) c_->b[3] = std::uint8_t((i >> 24) << 3 | (c_->b[3] & kStateBits));
    }
    State state() const { return stateIn(*c_); }
    void set(State s) { c_->b[3] = std::uint8_t((c_->b[3] & ~kStateBits) | s); }

   private:
    friend class ShortTable;
    Entry(Cell& c, bool wide) : c_(&c), wide_(wide) {}
    void setTag(std::uint8_t t) {
      if (!wide_) c_->b[3] = std::uint8_t((t & ~kStateBits) | (c_->b[3] & kStateBits));
    }
    Cell* c_;
    bool wide_;
  };
  ShortTable() = default;
  // A table wide above this many cells (tests take the wide form small).
  explicit ShortTable(std::size_t narrowCells) : narrowCells_(narrowCells) {}
  void reset(const std::vector<NameSlot>& slots);
  // The entry of key, made Empty-fresh when there was none (in the place
  // of a removed name's, when one is on the way).
  Entry insert(const ShortName& key, bool& fresh) { return insert(key, hashOf(key), fresh); }
  Entry insert(const ShortName& key, std::uint64_t hash, bool& fresh);
  // Fetches the entry a hash starts at into the cache ahead of its insert.
  void prefetch(std::uint64_t hash) const { __builtin_prefetch(&entries_[home(hash)]); }
  static std::uint64_t hashOf(const ShortName& key);
  // The slot a name stands for (kept names and aliases only); -1 when none.
  long lookup(std::string_view name) const;
  // Whether the key is taken in any way, a freed name of case twins
  // included (a matching hash there counts, to be safe).
  bool taken(const ShortName& key) const;
  // This table for a copy of other's, naming these slots: each old slot
  // at moved[old] (kNoSlot: gone), or where it was when moved is null. Room
  // is made for more names. False for a table that holds freed names.
  static constexpr std::uint32_t kNoSlot = 0xFFFFFFFF;
  bool copyFrom(const ShortTable& other, const std::vector<NameSlot>& slots,
                const std::vector<std::uint32_t>* moved = nullptr);
  // Whether add() may take one more name for slots this many, with the
  // table no fuller than four fifths.
  bool roomFor(std::size_t slots) const { return !freed_ && (slots + 1) * 5 <= entries_.size() * 4; }
  // Made bigger in place, for these slots and more; false, and unchanged,
  // for a table that holds freed names.
  bool grow(const std::vector<NameSlot>& slots);
  // Some name is freed (case twins without an exact upper-case one).
  bool hasFreedNames() const { return freed_; }
  void noteFreedName() { freed_ = true; }
  // The entry through which key leads to the slot at index, if it does.
  std::optional<Entry> entryOf(const ShortName& key, std::uint32_t index);
  // Whether case twins wanted this key as their own name when the names
  // were given: taking the name that holds it may then let another keep
  // its own name.
  bool contested(const ShortName& key) const;
  void noteContested(std::uint64_t hash) { contested_.push_back(hash); }
  void contestsNoted();  // once all are noted: sorted for the look-ups
  AliasTries& tries() { return tries_; }
  const AliasTries& tries() const { return tries_; }
  // Calls f(entry) for every entry in use.
  template <class F>
  void forEach(F f) {
    for (Cell& c : entries_)
      if (stateIn(c) != Empty) f(Entry(c, wide_));
  }

 private:
  // The low half of the hash spread over the table (the tag takes the
  // high half): any size will do, not only powers of two.
  std::size_t home(std::uint64_t hash) const {
    return std::size_t(((hash & 0xFFFFFFFFu) * entries_.size()) >> 32);
  }
  std::size_t after(std::size_t i) const { return i + 1 == entries_.size() ? 0 : i + 1; }
  // The tag of a hash as this table keeps it: none in a wide one.
  std::uint8_t tagOf(std::uint64_t hash) const {
    return wide_ ? 0 : std::uint8_t((hash >> 56) & ~std::uint64_t(kStateBits));
  }
  static std::uint32_t indexIn(const Cell& c, bool wide) {
    std::uint32_t i = std::uint32_t(c.b[0]) | std::uint32_t(c.b[1]) << 8 | std::uint32_t(c.b[2]) << 16;
    return wide ? i | std::uint32_t(c.b[3] >> 3) << 24 : i;
  }
  static State stateIn(const Cell& c) { return State(c.b[3] & kStateBits); }
  std::uint8_t tagIn(const Cell& c) const { return wide_ ? 0 : std::uint8_t(c.b[3] & ~kStateBits); }
  void size(std::size_t cells);  // all empty
  const std::vector<NameSlot>* slots_ = nullptr;
  std::vector<Cell> entries_;
  std::size_t narrowCells_ = kNarrowCells;
  bool wide_ = false;  // more cells than three bytes of index reach
  bool freed_ = false;
  std::vector<std::uint64_t> contested_;  // hashes of the keys, sorted
  AliasTries tries_;
};

// Gives every slot its short name. A valid 8.3 name unique under upper
// case keeps itself; of case twins the exact upper-case one keeps it; all
// others get aliases unique in the set. When aliases collide the larger
// host name re-hashes with the next salt, so a name's alias depends only on
// the names it collides with, not on directory order. The table is left
// holding every short name, for lookups.
void assignShortNames(std::vector<NameSlot>& slots, const NameBytes& bytes, const CodePage& cp,
                      ShortTable& table);

// Gives the slot at index, made last, its short name as a read of all the
// slots would, moving the aliases of the larger host names it comes
// before. False, with the table as it was, for a case twin of a kept name
// or a table with freed names: the names are then to be given afresh.
bool addShortName(std::vector<NameSlot>& slots, const NameBytes& bytes, const CodePage& cp, ShortTable& table,
                  std::uint32_t index);
// Takes the short name of the slot at index away (the slot is going),
// handing it on, and what that frees after it, as a read of the other
// slots would. False, with the table as it was, where a case twin may
// keep its own name once it goes, or the name does not lead to the slot.
bool releaseShortName(std::vector<NameSlot>& slots, const NameBytes& bytes, const CodePage& cp,
                      ShortTable& table, std::uint32_t index);

// The name a long-name listing shows: the host name when DOS can carry it.
std::string longNameOf(const NameSlot& slot, const NameBytes& bytes, const CodePage& cp);

}  // namespace kd::dos_detail
