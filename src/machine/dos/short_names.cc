#include "machine/dos/short_names.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <unordered_set>

namespace kd::dos_detail {

namespace {

bool isNamePunctuation(unsigned char c) { return c && std::strchr("!#$%&'()-@^_`{}~", c); }

bool isAsciiNameChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         isNamePunctuation(c);
}

bool isTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// The single-byte characters above 7Fh that a name may hold.
bool isHighNameChar(unsigned char c, const CodePage& cp) {
  if (cp.doubleByte()) return c >= 0xA1 && c <= 0xDF;  // half-width katakana
  return c != 0xFF;                                     // 0FFh looks like a blank
}

// Checks one field (base or extension) character by character.
bool isNameField(std::string_view field, std::size_t most, const CodePage& cp) {
  if (field.empty() || field.size() > most) return false;
  for (std::size_t i = 0; i < field.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(field[i]);
    if (cp.isLead(c)) {
      if (i + 1 >= field.size() || !isTrailByte(static_cast<unsigned char>(field[i + 1])))
        return false;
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

char cleanChar(unsigned char c) {
  if (c >= 'a' && c <= 'z') return char(c - 32);
  if (c == '~' || !isAsciiNameChar(c)) return 0;
  return char(c);
}

std::string cleaned(std::string_view s, std::size_t most) {
  std::string out;
  for (unsigned char c : s) {
    if (out.size() == most) break;
    if (char k = cleanChar(c)) out += k;
  }
  return out;
}

constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

}  // namespace

bool isShortName(std::string_view text, const CodePage& cp) {
  std::size_t dot = text.find('.');
  if (cp.doubleByte()) {  // a dot can never be a second byte, but be exact
    dot = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); i += cp.charLength(text, i))
      if (text[i] == '.') { dot = i; break; }
  }
  if (dot == std::string_view::npos) return isNameField(text, 8, cp);
  return isNameField(text.substr(0, dot), 8, cp) && isNameField(text.substr(dot + 1), 3, cp);
}

bool isDeviceName(std::string_view upperText) {
  std::string_view base = upperText.substr(0, upperText.find('.'));
  static const char* const kDevices[] = {"CON",  "NUL",  "AUX",  "PRN",  "COM1", "COM2",
                                         "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
  for (const char* d : kDevices)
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

bool hasWildcards(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

std::string makeAlias(std::string_view host, std::uint32_t salt) {
  // Three lead characters leave 36^4 aliases per lead and extension; after
  // many salts one lead character widens that to 36^6.
  const std::size_t lead = salt < 32 ? 3 : 1;
  std::string_view name = host.substr(std::min(host.find_first_not_of('.'), host.size()));
  std::size_t dot = name.rfind('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);

  std::string out = cleaned(base, lead);
  out.resize(lead, '_');
  std::uint64_t h = hashName(host, salt);
  std::string digits(7 - lead, '0');
  for (auto& d : digits) {
    d = kDigits[h % 36];
    h /= 36;
  }
  out += digits.substr(0, digits.size() - 1);
  out += '~';
  out += digits.back();
  std::string e = cleaned(ext, 3);
  if (!e.empty()) out += "." + e;
  return out;
}

namespace {

// The slots whose host name is a valid 8.3 name keep it when it is unique
// under upper case, or when it is the exact upper-case twin.
std::unordered_set<std::string> keepOwnNames(std::vector<NameSlot>& slots, const CodePage& cp,
                                             std::vector<std::size_t>& rest) {
  std::unordered_map<std::string, std::size_t> count;
  std::vector<std::string> candidate(slots.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const NameSlot& s = slots[i];
    if (!s.textOk || !isShortName(s.text, cp)) continue;
    std::string up = cp.upper(s.text);
    if (isDeviceName(up)) continue;
    ++count[up];
    candidate[i] = std::move(up);
  }
  std::unordered_set<std::string> kept;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const std::string& up = candidate[i];
    if (!up.empty() && (count[up] == 1 || up == slots[i].text)) {
      slots[i].shortName = up;
      kept.insert(up);
    } else {
      rest.push_back(i);
    }
  }
  return kept;
}

}  // namespace

void assignShortNames(std::vector<NameSlot>& slots, const CodePage& cp) {
  std::vector<std::size_t> rest;
  std::unordered_set<std::string> kept = keepOwnNames(slots, cp, rest);
  // Aliases go to names by priority, the smaller host name first; a
  // collision sends the larger name on to its next salt.
  std::unordered_map<std::string, std::size_t> holder;
  holder.reserve(rest.size() * 2);
  std::vector<std::uint32_t> salt(slots.size(), 0);
  std::deque<std::size_t> queue(rest.begin(), rest.end());
  while (!queue.empty()) {
    std::size_t i = queue.front();
    queue.pop_front();
    if (salt[i] > 4096) continue;  // cannot happen short of millions of names
    std::string alias = makeAlias(slots[i].host, salt[i]);
    if (kept.count(alias)) {
      ++salt[i];
      queue.push_back(i);
      continue;
    }
    auto [it, fresh] = holder.try_emplace(alias, i);
    if (fresh) continue;
    std::size_t loser = i;
    if (slots[i].host < slots[it->second].host) std::swap(loser, it->second);
    ++salt[loser];
    queue.push_back(loser);
  }
  for (auto& [alias, i] : holder) slots[i].shortName = alias;
}

}  // namespace kd::dos_detail
