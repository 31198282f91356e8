#include "machine/dos/short_names.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>
#include <unordered_map>

#include "machine/dos/alias_lead.h"

namespace kd::dos_detail {

namespace {

// Letters, digits and the punctuation DOS allows in names; a table, as
// every character of every name in a directory is looked up.
constexpr std::array<bool, 128> kAsciiNameChars = [] {
  std::array<bool, 128> t{};
  for (int c = 0; c < 128; ++c)
    t[std::size_t(c)] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  for (const char* p = "!#$%&'()-@^_`{}~"; *p; ++p) t[std::size_t(*p)] = true;
  return t;
}();

bool isAsciiNameChar(unsigned char c) { return c < 128 && kAsciiNameChars[c]; }

bool isTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// The single-byte characters above 7Fh that a name may hold.
bool isHighNameChar(unsigned char c, const CodePage& cp) {
  if (cp.doubleByte()) return c >= 0xA1 && c <= 0xDF;  // half-width katakana
  return c != 0xFF;                                    // 0FFh looks like a blank
}

// Checks one field (base or extension) character by character.
bool isNameField(std::string_view field, std::size_t most, const CodePage& cp) {
  if (field.empty() || field.size() > most) return false;
  if (!cp.doubleByte()) {  // every name of a directory is asked: one table look-up a byte
    for (unsigned char c : field)
      if (c < 0x80 ? !kAsciiNameChars[c] : !isHighNameChar(c, cp)) return false;
    return true;
  }
  for (std::size_t i = 0; i < field.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(field[i]);
    if (cp.isLead(c)) {
      if (i + 1 >= field.size() || !isTrailByte(static_cast<unsigned char>(field[i + 1]))) return false;
      ++i;
    } else if (c < 0x80 ? !isAsciiNameChar(c) : !isHighNameChar(c, cp)) {
      return false;
    }
  }
  return true;
}

std::uint64_t hashName(std::string_view host, std::uint32_t salt) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](unsigned char c) { h = (h ^ c) * 1099511628211ull; };
  for (int i = 0; i < 4; ++i) mix(static_cast<unsigned char>(salt >> (8 * i)));
  for (unsigned char c : host) mix(c);
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

}  // namespace

char cleanAliasChar(unsigned char c) {
  if (c >= 'a' && c <= 'z') return char(c - 32);
  if (c == '~' || !isAsciiNameChar(c)) return 0;
  return char(c);
}

bool isShortName(std::string_view text, const CodePage& cp) {
  std::size_t dot = text.find('.');
  if (cp.doubleByte()) {  // a dot can never be a second byte, but be exact
    dot = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); i += cp.charLength(text, i))
      if (text[i] == '.') {
        dot = i;
        break;
      }
  }
  if (dot == std::string_view::npos) return isNameField(text, 8, cp);
  return isNameField(text.substr(0, dot), 8, cp) && isNameField(text.substr(dot + 1), 3, cp);
}

bool isDeviceName(std::string_view upperText) {
  std::string_view base = upperText.substr(0, upperText.find('.'));
  if (base.size() != 3 && base.size() != 4 && base.size() != 6) return false;  // every name is asked
  if (!std::strchr("CNAPL", base[0])) return false;                            // nor begins as one
  static constexpr std::string_view kDevices[] = {"CON",  "NUL",  "AUX",  "PRN",  "COM1", "COM2",
                                                  "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
  for (std::string_view d : kDevices)
    if (base == d) return true;
  return false;
}

bool isLongName(std::string_view text, const CodePage& cp) {
  if (text.empty() || text == "." || text == "..") return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (cp.isLead(c)) {
      if (i + 1 >= text.size()) return false;
      ++i;
      continue;
    }
    if (c < 0x20 || c == 0x7F || std::strchr("\\/:*?\"<>|", c)) return false;
  }
  return true;
}

bool hasWildcards(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

ShortName makeAlias(std::string_view host, std::string_view text, bool textOk, std::uint32_t salt,
                    const CodePage& cp) {
  // Three lead characters leave 36^4 aliases per lead and extension; after
  // many salts one lead character widens that to 36^6.
  const std::size_t lead = salt < 32 ? 3 : 1;
  // The double-byte lead comes from the code page's text when there is one.
  const bool dosText = cp.doubleByte() && textOk;
  const std::string_view source = dosText ? text : host;
  std::string_view name = source.substr(std::min(source.find_first_not_of('.'), source.size()));
  std::size_t dot = name.rfind('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);

  ShortName out;
  std::size_t n = 0;
  if (cp.doubleByte()) {
    // Two double-byte characters may take a fourth byte from the hash;
    // names that keep colliding give it back first.
    const std::size_t room = salt < 4 ? lead + 1 : salt < 32 ? lead : 2;
    n = putDoubleByteLead(base, dosText, lead, room, cp, out.c);
  } else {
    for (unsigned char c : base) {
      if (n == lead) break;
      if (char k = cleanAliasChar(c)) out.c[n++] = k;
    }
  }
  while (n < lead) out.c[n++] = '_';
  std::uint64_t h = hashName(host, salt);
  for (; n < 6; ++n, h /= 36) out.c[n] = kDigits[h % 36];
  out.c[6] = '~';
  out.c[7] = kDigits[h % 36];
  n = 8;
  if (cp.doubleByte()) {
    char field[3];
    std::size_t extChars = putDoubleByteLead(ext, dosText, 3, 3, cp, field);
    if (extChars > 0) out.c[n++] = '.';
    for (std::size_t i = 0; i < extChars; ++i) out.c[n++] = field[i];
  } else {
    std::size_t extChars = 0;
    for (unsigned char c : ext) {
      if (extChars == 3) break;
      if (char k = cleanAliasChar(c)) {
        if (extChars++ == 0) out.c[n++] = '.';
        out.c[n++] = k;
      }
    }
  }
  return out;
}

void ShortTable::size(std::size_t cells) {
  entries_.clear();
  entries_.shrink_to_fit();
  entries_.resize(std::max<std::size_t>(16, cells));
  wide_ = entries_.size() > narrowCells_;
}

void AliasTries::setSalt(std::uint32_t slot, std::uint32_t salt) {
  if (salt == 0)
    salts_.erase(slot);
  else
    salts_[slot] = salt;
}

std::uint64_t AliasTries::hashOf(const ShortName& key) { return ShortTable::hashOf(key); }

void AliasTries::passedOver(const ShortName& key, std::uint32_t slot, std::uint32_t salt) {
  passed_.emplace(hashOf(key), Passed{key, slot, salt});
}

void AliasTries::unpass(const ShortName& key, std::uint32_t slot, std::uint32_t salt) {
  auto [from, to] = passed_.equal_range(hashOf(key));
  for (auto it = from; it != to; ++it)
    if (it->second.slot == slot && it->second.salt == salt && it->second.key == key) {
      passed_.erase(it);
      return;
    }
}

void AliasTries::remap(const std::vector<std::uint32_t>& moved, std::uint32_t noSlot) {
  auto to = [&](std::uint32_t slot) { return slot < moved.size() ? moved[slot] : noSlot; };
  std::unordered_map<std::uint32_t, std::uint32_t> salts;
  for (auto [slot, salt] : salts_)
    if (to(slot) != noSlot) salts.emplace(to(slot), salt);
  salts_ = std::move(salts);
  for (auto it = passed_.begin(); it != passed_.end();) {
    if (to(it->second.slot) == noSlot) {
      it = passed_.erase(it);
      continue;
    }
    it->second.slot = to(it->second.slot);
    ++it;
  }
}

void ShortTable::reset(const std::vector<NameSlot>& slots) {
  slots_ = &slots;
  freed_ = false;
  contested_.clear();
  tries_.clear();
  size(slots.size() + slots.size() / 4);
}

std::uint64_t ShortTable::hashOf(const ShortName& key) {
  std::uint64_t a = 0, b = 0;
  std::memcpy(&a, key.c, 8);
  std::memcpy(&b, key.c + 8, 4);
  std::uint64_t h = (a ^ (b * 0x9E3779B97F4A7C15ull)) * 0xff51afd7ed558ccdull;
  return h ^ (h >> 31);
}

ShortTable::Entry ShortTable::insert(const ShortName& key, std::uint64_t h, bool& fresh) {
  std::uint8_t tag = tagOf(h);
  Cell* free = nullptr;  // the first entry of a removed name on the way
  for (std::size_t i = home(h);; i = after(i)) {
    Entry e(entries_[i], wide_);
    if (e.state() == Empty) {
      Entry made(free ? *free : entries_[i], wide_);
      made.setTag(tag);
      fresh = true;
      return made;
    }
    if (e.state() == Gone) {
      if (!free) free = &entries_[i];
      continue;
    }
    if (tagIn(entries_[i]) == tag && e.state() != Dead && (*slots_)[e.index()].shortName == key) {
      fresh = false;
      return e;
    }
  }
}

long ShortTable::lookup(std::string_view name) const {
  // A NUL would end the key early: no name holds one.
  if (name.size() > 12 || entries_.empty() || name.find('\0') != std::string_view::npos) return -1;
  ShortName key(name);
  std::uint64_t h = hashOf(key);
  std::uint8_t tag = tagOf(h);
  for (std::size_t i = home(h);; i = after(i)) {
    const Cell& c = entries_[i];
    State state = stateIn(c);
    if (state == Empty) return -1;
    if (tagIn(c) == tag && (state == Kept || state == Alias) && (*slots_)[indexIn(c, wide_)].shortName == key)
      return long(indexIn(c, wide_));
  }
}

bool ShortTable::taken(const ShortName& key) const {
  if (entries_.empty()) return false;
  std::uint64_t h = hashOf(key);
  std::uint8_t tag = tagOf(h);
  for (std::size_t i = home(h);; i = after(i)) {
    const Cell& c = entries_[i];
    State state = stateIn(c);
    if (state == Empty) return false;
    if (state == Gone) continue;
    if (tagIn(c) == tag && (state == Dead || (*slots_)[indexIn(c, wide_)].shortName == key)) return true;
  }
}

std::optional<ShortTable::Entry> ShortTable::entryOf(const ShortName& key, std::uint32_t index) {
  if (entries_.empty() || key.empty()) return std::nullopt;
  std::uint64_t h = hashOf(key);
  for (std::size_t i = home(h);; i = after(i)) {
    Entry e(entries_[i], wide_);
    State state = e.state();
    if (state == Empty) return std::nullopt;
    if ((state == Kept || state == Alias) && e.index() == index) return e;
  }
}

bool ShortTable::contested(const ShortName& key) const {
  return std::binary_search(contested_.begin(), contested_.end(), hashOf(key));
}

void ShortTable::contestsNoted() {
  std::sort(contested_.begin(), contested_.end());
  contested_.erase(std::unique(contested_.begin(), contested_.end()), contested_.end());
}

bool ShortTable::copyFrom(const ShortTable& other, const std::vector<NameSlot>& slots,
                          const std::vector<std::uint32_t>* moved) {
  if (other.freed_) return false;  // a freed name's key is no longer known from its slot
  slots_ = &slots;
  freed_ = false;
  contested_ = other.contested_;
  tries_ = other.tries_;
  if (moved) tries_.remap(*moved, kNoSlot);
  // Twice as many: the names added after this one go in place, and a
  // directory a copy fills is grown a few times, not at every fifth name.
  size((slots.size() + 1) * 2);
  for (const Cell& c : other.entries_) {
    State state = stateIn(c);
    if (state == Empty || state == Gone) continue;
    if (state != Kept && state != Alias) return false;
    std::uint32_t index = indexIn(c, other.wide_);
    if (moved) {
      if (index >= moved->size() || (*moved)[index] == kNoSlot) continue;
      index = (*moved)[index];
    }
    std::uint64_t h = hashOf(slots[index].shortName);
    std::size_t i = home(h);
    while (stateIn(entries_[i]) != Empty) i = after(i);
    Entry e(entries_[i], wide_);
    e.setTag(tagOf(h));
    e.setIndex(index);
    e.set(state);
  }
  return true;
}

bool ShortTable::grow(const std::vector<NameSlot>& slots) {
  ShortTable bigger(narrowCells_);
  if (!bigger.copyFrom(*this, slots)) return false;
  *this = std::move(bigger);
  return true;
}

std::string longNameOf(const NameSlot& slot, const NameBytes& bytes, const CodePage& cp) {
  std::string_view text = slot.text(bytes);
  return slot.textOk() && isLongName(text, cp) ? std::string(text) : slot.shortName.str();
}

namespace {

constexpr std::size_t kAhead = 8;          // table entries fetched ahead of their insert
constexpr std::uint32_t kMostSalt = 4096;  // an alias's tries

// The next few slots a pass will insert, with their keys' hashes, so their
// table entries are fetched ahead; only these few are kept at a time.
class Upcoming {
 public:
  bool empty() const { return count_ == 0; }
  bool full() const { return count_ == kAhead; }
  void push(std::uint32_t i, std::uint64_t hash, const ShortTable& table) {
    table.prefetch(hash);
    ring_[(first_ + count_++) % kAhead] = {i, hash};
  }
  std::pair<std::uint32_t, std::uint64_t> pop() {
    auto next = ring_[first_];
    first_ = (first_ + 1) % kAhead;
    --count_;
    return next;
  }

 private:
  std::pair<std::uint32_t, std::uint64_t> ring_[kAhead];
  std::size_t first_ = 0, count_ = 0;
};

ShortName aliasOf(const NameSlot& s, const NameBytes& bytes, std::uint32_t salt, const CodePage& cp) {
  return makeAlias(s.host(bytes), s.text(bytes), s.textOk(), salt, cp);
}

// Whether a slot's host name may keep itself: its short name is then set.
bool ownCandidate(NameSlot& s, const NameBytes& bytes, const CodePage& cp) {
  s.ownName = false;
  std::string_view text = s.text(bytes);
  if (!s.textOk() || text.size() > 12 || !isShortName(text, cp)) return false;
  s.shortName.assign(text);
  cp.upperInPlace(s.shortName.c, text.size());
  return !isDeviceName(s.shortName);
}

// The slots whose host name is a valid 8.3 name keep it when it is unique
// under upper case, or when it is the exact upper-case twin. A twin group
// without such a member frees its name (the entry dies).
void keepOwnNames(std::vector<NameSlot>& slots, const NameBytes& bytes, const CodePage& cp,
                  ShortTable& table) {
  Upcoming upcoming;
  std::uint32_t next = 0;
  auto fill = [&] {
    for (; !upcoming.full() && next < slots.size(); ++next)
      if (ownCandidate(slots[next], bytes, cp))
        upcoming.push(next, ShortTable::hashOf(slots[next].shortName), table);
  };
  for (fill(); !upcoming.empty(); fill()) {
    auto [i, hash] = upcoming.pop();
    NameSlot& s = slots[i];
    bool exact = s.shortName == s.text(bytes), fresh = false;
    ShortTable::Entry e = table.insert(s.shortName, hash, fresh);
    if (!fresh) table.noteContested(hash);
    if (fresh) {
      e.setIndex(i);
      e.set(ShortTable::Kept);
    } else if (exact) {
      e.setIndex(i);
      e.set(ShortTable::TwinExact);
    } else if (e.state() == ShortTable::Kept) {
      const NameSlot& kept = slots[e.index()];
      e.set(kept.shortName == kept.text(bytes) ? ShortTable::TwinExact : ShortTable::Twin);
    }
  }
  table.forEach([&](ShortTable::Entry e) {
    if (e.state() == ShortTable::TwinExact) e.set(ShortTable::Kept);
    if (e.state() == ShortTable::Twin) e.set(ShortTable::Dead);
    if (e.state() == ShortTable::Kept) slots[e.index()].ownName = true;
  });
  table.forEach([&](ShortTable::Entry e) {
    if (e.state() == ShortTable::Dead) table.noteFreedName();
  });
}

}  // namespace

void assignShortNames(std::vector<NameSlot>& slots, const NameBytes& bytes, const CodePage& cp,
                      ShortTable& table) {
  table.reset(slots);
  keepOwnNames(slots, bytes, cp, table);
  // Aliases go to names by priority, the smaller host name first; a
  // collision sends the larger name on to its next salt. Each slot holds
  // its current candidate, which is the key of the entry it owns. First
  // tries go in directory order, then the names sent on, last first.
  AliasTries& tries = table.tries();  // the salts of the names sent on, and what they tried
  std::vector<std::uint32_t> queue;
  Upcoming upcoming;
  std::uint32_t next = 0;
  auto fill = [&] {
    for (; !upcoming.full() && next < slots.size(); ++next) {
      if (slots[next].ownName) continue;
      slots[next].shortName = aliasOf(slots[next], bytes, 0, cp);
      upcoming.push(next, ShortTable::hashOf(slots[next].shortName), table);
    }
  };
  for (fill(); !upcoming.empty() || !queue.empty(); fill()) {
    std::uint32_t i;
    std::uint64_t hash;
    if (!upcoming.empty()) {
      std::tie(i, hash) = upcoming.pop();
    } else {
      i = queue.back();
      queue.pop_back();
      if (tries.saltOf(i) > kMostSalt) {  // cannot happen short of millions of names
        slots[i].shortName = ShortName();
        continue;
      }
      slots[i].shortName = aliasOf(slots[i], bytes, tries.saltOf(i), cp);
      hash = ShortTable::hashOf(slots[i].shortName);
    }
    bool fresh = false;
    ShortTable::Entry e = table.insert(slots[i].shortName, hash, fresh);
    if (fresh) {
      e.setIndex(i);
      e.set(ShortTable::Alias);
      continue;
    }
    std::uint32_t loser = i;
    if (e.state() == ShortTable::Alias && slots[i].host(bytes) < slots[e.index()].host(bytes)) {
      loser = e.index();
      e.setIndex(i);
    }
    tries.passedOver(slots[i].shortName, loser, tries.saltOf(loser));
    tries.setSalt(loser, tries.saltOf(loser) + 1);
    queue.push_back(loser);
  }
  table.contestsNoted();
}

namespace {

// Slot i, which holds no short name, takes the first of its aliases from
// this salt on that no kept name and no smaller host name holds; a larger
// one it takes an alias from goes on to its own next one, and so on.
void settleAlias(std::vector<NameSlot>& slots, const NameBytes& bytes, const CodePage& cp, ShortTable& table,
                 std::uint32_t i, std::uint32_t salt) {
  AliasTries& tries = table.tries();
  for (;;) {
    if (salt > kMostSalt) {  // as a read gives it
      slots[i].shortName = ShortName();
      tries.setSalt(i, salt);
      return;
    }
    ShortName key = aliasOf(slots[i], bytes, salt, cp);
    bool fresh = false;
    ShortTable::Entry e = table.insert(key, fresh);
    if (fresh || (e.state() == ShortTable::Alias && slots[i].host(bytes) < slots[e.index()].host(bytes))) {
      std::uint32_t held = fresh ? ShortTable::kNoSlot : e.index();
      slots[i].shortName = key;
      e.setIndex(i);
      e.set(ShortTable::Alias);
      tries.setSalt(i, salt);
      if (fresh) return;
      i = held;
      salt = tries.saltOf(held);
    }
    tries.passedOver(key, i, salt);
    ++salt;
  }
}

}  // namespace

bool addShortName(std::vector<NameSlot>& slots, const NameBytes& bytes, const CodePage& cp, ShortTable& table,
                  std::uint32_t index) {
  if (table.hasFreedNames()) return false;
  NameSlot& s = slots[index];  // new: on its first alias
  if (!ownCandidate(s, bytes, cp)) {
    settleAlias(slots, bytes, cp, table, index, 0);
    return true;
  }
  bool fresh = false;
  ShortTable::Entry e = table.insert(s.shortName, fresh);
  if (!fresh && e.state() != ShortTable::Alias) return false;  // a case twin
  std::uint32_t held = fresh ? ShortTable::kNoSlot : e.index();
  s.ownName = true;
  e.setIndex(index);
  e.set(ShortTable::Kept);
  if (fresh) return true;
  // A kept name comes before every alias: the one that held it goes on.
  std::uint32_t salt = table.tries().saltOf(held);
  table.tries().passedOver(s.shortName, held, salt);
  settleAlias(slots, bytes, cp, table, held, salt + 1);
  return true;
}

bool releaseShortName(std::vector<NameSlot>& slots, const NameBytes& bytes, const CodePage& cp,
                      ShortTable& table, std::uint32_t index) {
  if (table.hasFreedNames() || table.contested(slots[index].shortName)) return false;
  std::optional<ShortTable::Entry> freed = table.entryOf(slots[index].shortName, index);
  if (!freed) return false;
  AliasTries& tries = table.tries();
  auto forgetTries = [&](std::uint32_t slot, std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t salt = from; salt < to; ++salt)
      tries.unpass(aliasOf(slots[slot], bytes, salt, cp), slot, salt);
  };
  forgetTries(index, 0, tries.saltOf(index));
  tries.setSalt(index, 0);
  // The freed alias goes to the smallest host name passed over for it,
  // which frees the one that name held, and so on.
  ShortName key = slots[index].shortName;
  for (;;) {
    std::uint32_t taker = ShortTable::kNoSlot, salt = 0;
    tries.forEachPassed(key, [&](std::uint32_t slot, std::uint32_t tried) {
      if (taker == ShortTable::kNoSlot || slots[slot].host(bytes) < slots[taker].host(bytes))
        taker = slot, salt = tried;
    });
    if (taker == ShortTable::kNoSlot) {
      freed->set(ShortTable::Gone);
      return true;
    }
    ShortName held = slots[taker].shortName;
    std::optional<ShortTable::Entry> next = table.entryOf(held, taker);
    forgetTries(taker, salt, tries.saltOf(taker));
    freed->setIndex(taker);
    freed->set(ShortTable::Alias);
    slots[taker].shortName = key;
    tries.setSalt(taker, salt);
    if (!next) return true;  // it held none
    key = held;
    freed = next;
  }
}

}  // namespace kd::dos_detail
