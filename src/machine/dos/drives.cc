// Drives mapped to host directories, a current directory per drive, and
// the conversion of paths between the host and DOS.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/path.h"
#include "base/text.h"
#include "machine/dos/dos_impl.h"
#include "machine/dos/host_paths.h"
#include "machine/dos/unfinished_file.h"
#include "machine/environment_number.h"
#include "machine/processors.h"

namespace kd {

using namespace dos_detail;

namespace {

// Keeps 26 drive slots, each a host root with its own current directory, and converts paths both
// ways. A DOS path is split by parse, and walk turns the parts into a Location, one directory
// listing at a time, unless a remembered walk answers first. hostToDos goes the other way from the
// deepest root that contains the path, and gives out an automatic drive when no root does or the
// directory's DOS text is too long. Entering a directory or setting a drive also moves the host
// process's working directory.
constexpr unsigned kDefaultArenaKiB = 640 - 100;  // 640 KiB less the filer's own image
constexpr unsigned kMostArenaKiB = 636;           // the vectors, BIOS data and DOS stay below

// The segment where the arena starts, counted down from the end of conventional memory. One KiB is
// 64 paragraphs of 16 bytes, so the default 540 KiB takes 34560 of them; 0 asks for that default,
// and 700 is cut to 636.
std::uint16_t arenaBase(unsigned kib) {
  if (kib == 0) kib = kDefaultArenaKiB;
  kib = std::min(kib, kMostArenaKiB);
  return std::uint16_t(Memory::kConventionalEnd - kib * 64);
}

// Works on the text alone, without asking the file system: "/a/./b/../c" gives a and c. A ".." at
// the top is dropped, as the host's root is its own parent.
std::vector<std::string> splitHost(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view part = path.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    i = j + 1;
  }
  return parts;
}

std::string joinHost(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

std::string currentHostDir() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string("/");
}

// An absolute, lexically clean host path.
std::string normalHost(std::string_view path) {
  std::string full =
      (!path.empty() && path[0] == '/') ? std::string(path) : currentHostDir() + "/" + std::string(path);
  return joinHost(splitHost(full));
}

// The real path of a host path whose last components may not exist yet.
std::string realHost(const std::string& path) {
  // realpath fails when the last component is missing, so the parent is resolved by recursion and
  // the tail put back: with /link pointing to /data, a missing /link/new becomes /data/new. The
  // final split and join remove the double slash that a parent resolving to "/" would leave.
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer)) return buffer;
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return path;
  return joinHost(splitHost(realHost(path.substr(0, slash)) + path.substr(slash)));
}

// The components of path below root, when root contains it.
bool below(const std::string& root, const std::string& path, std::vector<std::string>& rest) {
  // Handled apart because "/" is the one root that ends in a slash: the test below expects a slash
  // after the root, and "/home" has an "h" there.
  if (root == "/") {
    rest = splitHost(path);
    return true;
  }
  if (path.compare(0, root.size(), root) != 0) return false;
  // Keeps a root of /home/ann from claiming /home/anna.
  if (path.size() > root.size() && path[root.size()] != '/') return false;
  rest = splitHost(std::string_view(path).substr(root.size()));
  return true;
}

bool isDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What is wrong with one ZORVA_DRIVES entry ("L=/host/dir"); empty when
// nothing is.
std::string driveEntryProblem(std::string_view item, const std::map<char, std::string>& taken) {
  if (item.size() < 2 || item[1] != '=' || !std::isalpha(static_cast<unsigned char>(item[0])))
    return "a drive is one letter, then \"=\" and a directory";
  std::string dir(item.substr(2));
  if (dir.empty()) return "no directory is given";
  if (dir[0] != '/') return "the directory must be an absolute path";
  // taken holds upper-case letters of accepted entries, so "c=/x" after a good "C=/" is a second
  // mapping, while an entry refused earlier does not block its letter.
  if (taken.count(char(std::toupper(static_cast<unsigned char>(item[0])))))
    return "the drive is mapped twice";
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0)
    return "the directory cannot be used: " + std::string(std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) return "it is not a directory";
  return {};
}

// ZORVA_DRIVES: "C=/,H=/home/ann"; every entry that cannot be used is a
// line in problems, named as it was written.
std::map<char, std::string> driveMap(std::string_view list, std::string& problems) {
  std::map<char, std::string> drives;
  if (list.empty()) problems += "ZORVA_DRIVES is empty: it maps no drive\n";
  while (!list.empty()) {
    std::size_t comma = list.find(',');
    std::string_view item = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    // Doubled and trailing commas are passed over without a complaint. The list has no escape, so
    // a directory with a comma in its name cannot be given.
    if (item.empty()) continue;
    std::string problem = driveEntryProblem(item, drives);
    if (problem.empty())
      drives[char(std::toupper(static_cast<unsigned char>(item[0])))] = std::string(item.substr(2));
    else
      problems += "ZORVA_DRIVES entry \"" + shownValue(item) + "\": " + problem + "\n";
  }
  return drives;
}

}  // namespace

DosOptions DosOptions::fromEnvironment(int codePage, std::string* error) {
  DosOptions o;
  o.codePage = codePage;
  std::string problems;
  if (const char* drives = getenv("ZORVA_DRIVES")) {
    o.drives = driveMap(drives, problems);
  } else {
    o.drives['C'] = "/";
    if (const char* home = getenv("HOME"); home && *home) o.drives['H'] = home;
  }
  if (const char* mem = getenv("ZORVA_MEMORY"); mem && *mem) {
    unsigned long kib = 0;
    if (wholeNumberFromEnvironment("ZORVA_MEMORY", mem, 1, kMostArenaKiB, kib, problems))
      o.memoryKiB = unsigned(kib);
  }
  if (const char* watch = getenv(kWatchVariable); watch && *watch) {
    char* end = nullptr;
    long fd = std::strtol(watch, &end, 10);
    if (*end == '\0' && fd >= 0 && fd <= INT32_MAX) o.watchDescriptor = int(fd);  // checked when taken
  }
  // The threads read ahead beside find next: with one processor to run on
  // they only take turns with it, with two one of them gains.
  if (unsigned cpus = processorsToRunOn()) o.readAheadThreads = std::min(o.readAheadThreads, cpus - 1);
  if (error) *error += problems;
  for (char** e = environ; *e; ++e) {
    std::string_view entry = *e;
    std::size_t eq = entry.find('=');
    if (eq == std::string_view::npos || eq == 0) continue;
    if (entry.substr(0, eq) == kStatusVariable) {
      o.commandStatus = entry.substr(eq + 1, 32);
      continue;
    }
    if (entry.substr(0, eq) == kReadyVariable) continue;  // the terminal's to wait for
    o.environment.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
  }
  return o;
}

// The members below read options, not o, which has been moved from by then. This works because
// options is declared before them in Impl: initialisation follows the declarations.
Dos::Impl::Impl(Memory& m, DosOptions o)
    : memory(m),
      options(std::move(o)),
      cp(options.codePage),
      watches(options.watchDescriptor),
      listings(cp, watches),
      resolved(watches),
      arena(arenaBase(options.memoryKiB), Memory::kConventionalEnd) {}

void Dos::Impl::setUpDrives() {
  for (auto& [letter, root] : options.drives) {
    int d = std::toupper(static_cast<unsigned char>(letter)) - 'A';
    if (d < 0 || d >= 26 || root.empty()) continue;
    // Roots are stored as real paths because below compares plain text and hostToDos resolves
    // links in its path too; a root kept as a link would not match.
    drives[std::size_t(d)] = Drive{realHost(normalHost(root)), false, {}, {}};
  }
  std::string start = options.hostCwd.empty() ? currentHostDir() : options.hostCwd;
  DosText dos;
  if (ok(hostToDos(start, dos))) {
    // Set before changeDirTo, which makes the directory's drive current only when the path names
    // the drive that is current already. If the change fails, the loop below chooses again.
    current = std::uint8_t(dos[0] - 'A');
    if (ok(changeDirTo(dos))) return;
  }
  // Counting to 27 modulo 26 visits C to Z as 2 to 25, then A and B as 26 and 27.
  for (std::uint8_t d = 2; d < 28; ++d)  // C: first, A: and B: last
    if (ok(driveReady(std::uint8_t(d % 26)))) {
      current = std::uint8_t(d % 26);
      break;
    }
  followHostCwd();
}

DosError Dos::Impl::changeDirTo(std::string_view path) {
  ParsedPath p = parse(path);
  Location loc;
  if (DosError e = walk(p, p.parts.size(), loc); !ok(e)) return e;
  // Compares the drive the path names, not the one the walk ended on. A path naming another drive
  // changes only that drive's directory, while ".." from the root of a current automatic drive may
  // end on C:, which enter then makes current.
  return enter(std::move(loc), driveOf(p) == current);
}

// Tells a letter without a mapping from one whose directory is gone. The root is looked at on each
// call, as the host can remove it at any time.
DosError Dos::Impl::driveReady(std::uint8_t d) const {
  if (d >= 26 || !drives[d]) return DosError::InvalidDrive;
  return isDirectory(drives[d]->root) ? DosError::Ok : DosError::DriveNotReady;
}

// The slot is used unchecked: the caller must know that the drive is mapped.
std::string Dos::Impl::hostPath(std::uint8_t drive, const std::vector<std::string>& parts) const {
  return hostBelow(drives[drive]->root, parts);
}

ParsedPath Dos::Impl::parse(std::string_view path) const {
  ParsedPath p;
  path = WithoutDeepPrefix(path);  // a walk's deep path: the same path, at any length
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    p.drive = std::toupper(static_cast<unsigned char>(path[0])) - 'A';
    path.remove_prefix(2);
  }
  p.parts.reserve(std::size_t(std::count(path.begin(), path.end(), '\\')) + 1);
  std::size_t start = 0;  // of the component being read
  auto component = [&](std::size_t end) {
    if (end > start) p.parts.emplace_back(path.substr(start, end - start));
  };
  for (std::size_t i = 0; i < path.size();) {
    std::size_t n = cp.charLength(path, i);
    bool separator = n == 1 && (path[i] == '\\' || path[i] == '/');
    if (separator) {
      if (i == 0) p.absolute = true;
      component(i);
      start = i + 1;
    }
    p.trailingSeparator = separator;
    i += n;
  }
  component(path.size());
  if (p.parts.empty()) p.trailingSeparator = false;
  return p;
}

// Rebuilds the DOS names of host names by finding each in the listing of the place made so far. On
// false, loc holds only the part that was found.
bool Dos::Impl::namesOf(std::uint8_t drive, const std::vector<std::string>& host, Location& loc) {
  loc = Location{drive, {}, {}, {}, {}};
  for (const auto& name : host) {
    auto listing = listings.get(hostPath(loc));
    long i = listing ? listing->findHost(name) : -1;
    if (i < 0) return false;
    loc.add(listing->host(std::size_t(i)), listing->names[std::size_t(i)].shortName.str(),
            listing->longName(std::size_t(i), cp));
  }
  return true;
}

bool Dos::Impl::fitsDos(const Location& dir) const {
  std::size_t n = 3;  // "C:\"
  // Each name counts with the backslash after it. Seven names of eight characters make 3 + 63 = 66
  // and fit; an eighth makes 75 and does not.
  for (std::size_t i = 0; i < dir.host.size(); ++i) n += dir.shortName(i).size() + 1;
  return n <= kDirPathLimit;
}

// Walks up out of the root of a drive given out for a deep directory: the
// parent is wherever the host puts it.
static bool parentOfAutoRoot(Dos::Impl& dos, Location& loc) {
  std::string parent = dos.drives[loc.drive]->root;
  if (parent == "/") return false;
  // The lower bound of 1 keeps the slash for a directory right under the root: "/srv" gives "/",
  // "/a/b" gives "/a".
  parent = parent.substr(0, std::max<std::size_t>(parent.rfind('/'), 1));
  DosText text;
  if (!ok(dos.hostToDos(parent, text))) return false;
  ParsedPath p = dos.parse(text);
  return ok(dos.walk(p, p.parts.size(), loc));
}

// A name that is its host name's own upper-case 8.3 form: no name another
// program adds beside it can take it, so a walk down such names may be
// remembered.
static bool standsFirm(const Listing& l, std::size_t i, const std::string& part, const CodePage& cp) {
  const NameSlot& s = l.names[i];
  std::string_view host = l.host(i);
  // The name as typed must match as well: "readme" for a host file README is firm, but a match by
  // a long name or a made-up short name is not. A host name in lower case never is, since its
  // upper-case form differs.
  return s.ownName && s.textOk() && l.text(i) == host && s.shortName == host && cp.upper(part) == host;
}

DosError Dos::Impl::walk(const ParsedPath& p, std::size_t count, Location& loc, std::optional<DirStamp>* seen,
                         std::string_view text) {
  DirWatch::OneLook look(watches);
  std::uint8_t d = driveOf(p);
  bool firm = p.absolute && count > 0 && d < 26 && drives[d];
  if (firm) {
    std::optional<DirStamp> stamp;
    if (const ResolvedDirs::Entry* e = resolved.recall(d, drives[d]->root, p.parts, count, stamp, text)) {
      loc.setRecalled(*e);
      if (seen) *seen = stamp;
      return DosError::Ok;
    }
  }
  // Else the walk is remembered with every directory listed on the way,
  // while each is current by the kernel's watch.
  bool watched = firm;
  ResolvedDirs::Entry walked;
  // A walk from the root learns whether the drive is there from the
  // root's listing: the drive's directory is looked at only when that fails.
  bool driveUnchecked = p.absolute && count > 0;
  if (DosError e =
          driveUnchecked ? (d < 26 && drives[d] ? DosError::Ok : DosError::InvalidDrive) : driveReady(d);
      !ok(e))
    return e;
  if (p.absolute)
    loc = Location{d, {}, {}, {}, {}};
  else if (!namesOf(d, drives[d]->cwd, loc))
    return DosError::PathNotFound;
  // A path that leads nowhere on a drive not there is the drive's fault.
  auto notFound = [&](bool denied) {
    DosError e = driveUnchecked ? driveReady(d) : DosError::Ok;
    return !ok(e) ? e : denied ? DosError::AccessDenied : DosError::PathNotFound;
  };
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& part = p.parts[i];
    if (part == "." || part == "..") firm = watched = false;
    if (part == ".") continue;
    if (part == "..") {
      if (!loc.host.empty()) {
        loc.dropLast();
        continue;
      }
      if (drives[loc.drive]->automatic && parentOfAutoRoot(*this, loc)) continue;
      return notFound(false);
    }
    if (hasWildcards(part)) return notFound(false);
    auto listing = listings.get(hostPath(loc));
    if (!listing) return notFound(errno == EACCES);
    driveUnchecked = false;
    long found = listing->find(part, cp);
    if (found < 0) return DosError::PathNotFound;
    std::size_t idx = std::size_t(found);
    std::string_view host = listing->host(idx);
    unsigned char type = listing->names[idx].type();
    if (type != DT_DIR && !(type != DT_REG && isDirectory(hostPath(loc) + "/" + std::string(host))))
      return DosError::PathNotFound;
    firm = firm && standsFirm(*listing, idx, part, cp);
    if (watched && listing->watched && listing->watched->names() == listing->watchMark) {
      auto node = listing->watched->dir();
      walked.steps.push_back({node, node->names, node->moved});
    } else {
      watched = false;
    }
    loc.add(host, listing->names[idx].shortName.str(), listing->longName(idx, cp));
  }
  if (driveUnchecked)  // the path held only "." and ".."
    if (DosError e = driveReady(d); !ok(e)) return e;
  if (firm) walked.steps.clear();
  if (firm || watched) {
    walked.host = loc.host;
    walked.apart = loc.apart;
    walked.shortNames = loc.shortNames;
    walked.longNames = loc.longNames;
    resolved.remember(d, drives[d]->root, p.parts, count, std::move(walked), text);
  }
  return DosError::Ok;
}

namespace {

// All ASCII (a double-byte character may end in a backslash byte) and
// without forward slashes: a backslash found in it separates.
bool plainText(std::string_view text) { return IsAscii(text) && text.find('/') == std::string_view::npos; }

// A directory's text that a remembered walk may stand for: a drive, a
// backslash and more, plain, without a final separator.
bool recallable(std::string_view dirText) {
  return dirText.size() >= 4 && dirText[1] == ':' && dirText[2] == '\\' && dirText.back() != '\\' &&
         plainText(dirText);
}

}  // namespace

std::shared_ptr<const Listing> Dos::Impl::recalledWalk(std::string_view dirText, Location& loc) {
  const ResolvedDirs::Entry* e = resolved.named(dirText);
  if (!e || !drives[e->drive] || drives[e->drive]->root != e->root) return nullptr;
  auto listing = listings.current(e->hostDir);
  if (listing && !e->stepsHold()) return nullptr;  // the queue was read by the look at the listing
  if (listing) loc.setRecalled(*e);
  return listing;
}

DosError Dos::Impl::resolveDir(std::string_view path, Location& loc, std::optional<DirStamp>* seen,
                               std::shared_ptr<const Listing>* listing) {
  std::string_view dirText = path;
  // Longer than 3, so that "C:\" keeps its backslash. Only the text to look up is cut; parse gets
  // the untouched path, whose last byte may belong to a double-byte character.
  if (dirText.size() > 3 && dirText.back() == '\\') dirText.remove_suffix(1);  // walked the same
  bool recall = recallable(dirText);
  if (recall) {
    if (auto recalled = recalledWalk(dirText, loc)) {
      // No stamp was taken on this way, and an old one left here would be believed by the caller.
      if (seen) seen->reset();
      if (listing) *listing = std::move(recalled);
      return DosError::Ok;
    }
  }
  ParsedPath p = parse(path);
  return walk(p, p.parts.size(), loc, seen, recall ? dirText : std::string_view());
}

DosError Dos::Impl::resolveLeaf(std::string_view path, Leaf& leaf) {
  DirWatch::OneLook look(watches);
  leaf.restart();
  std::size_t cut = path.rfind('\\');
  std::string_view dirText = cut == std::string_view::npos ? std::string_view() : path.substr(0, cut);
  std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  bool recall = recallable(dirText) && !name.empty() && name != "." && name != ".." && plainText(name);
  if (recall) {
    if ((leaf.listing = recalledWalk(dirText, leaf.dir))) {
      leaf.text = name;
      if (!hasWildcards(leaf.text)) leaf.index = leaf.listing->find(leaf.text, cp);
      return DosError::Ok;
    }
  }
  ParsedPath p = parse(path);
  if (p.parts.empty() || p.parts.back() == "." || p.parts.back() == "..") {
    leaf.isDirRef = true;
    return walk(p, p.parts.size(), leaf.dir);
  }
  std::optional<DirStamp> seen;
  if (DosError e = walk(p, p.parts.size() - 1, leaf.dir, &seen, recall ? dirText : std::string_view());
      !ok(e))
    return e;
  leaf.text = p.parts.back();
  leaf.listing = listingOf(leaf.dir, seen);
  if (!leaf.listing) return errno == EACCES ? DosError::AccessDenied : DosError::PathNotFound;
  if (!hasWildcards(leaf.text)) leaf.index = leaf.listing->find(leaf.text, cp);
  return DosError::Ok;
}

DosError Dos::Impl::resolveExisting(std::string_view path, Leaf& leaf) {
  if (DosError e = resolveLeaf(path, leaf); !ok(e)) return e;
  return (leaf.isDirRef || leaf.index >= 0) ? DosError::Ok : DosError::FileNotFound;
}

// Keeps the process's working directory in step with the current drive. If that directory is gone
// the drive's root is tried, and a second failure leaves the process where it was.
void Dos::Impl::followHostCwd() {
  if (!drives[current]) return;
  if (chdir(hostPath(current, drives[current]->cwd).c_str()) != 0)
    (void)!chdir(drives[current]->root.c_str());
}

char Dos::Impl::autoDrive(const std::string& hostDir) {
  // A directory that has an automatic drive gets the same letter again, so repeated visits do not
  // use up the alphabet.
  for (int d = 25; d >= 0; --d)
    if (drives[d] && drives[d]->automatic && drives[d]->root == hostDir) return char('A' + d);
  for (int d = 25; d >= 0; --d) {
    if (drives[d]) continue;
    drives[d] = Drive{hostDir, true, {}, {}};
    newDrives.push_back(char('A' + d));
    // Called once the slot and newDrives are filled, so a hook that asks for the automatic drives
    // sees this one.
    if (automaticDrivesHook) automaticDrivesHook();
    return char('A' + d);
  }
  // All 26 letters are taken; the callers report this as PathTooLong.
  return 0;
}

// Makes loc the current directory of its drive; a directory whose DOS path
// would not fit gets a drive of its own instead of a cut name.
DosError Dos::Impl::enter(Location loc, bool makeCurrent) {
  // A directory that may be listed but not searched cannot be entered.
  if (faccessat(AT_FDCWD, hostPath(loc).c_str(), X_OK, AT_EACCESS) != 0 && errno == EACCES)
    return DosError::AccessDenied;
  std::uint8_t d = loc.drive;
  if (!fitsDos(loc)) {
    char letter = autoDrive(hostPath(loc));
    if (!letter) return DosError::PathTooLong;
    d = std::uint8_t(letter - 'A');
    // The deep directory is now the root of its own drive, so no names remain below it.
    loc = Location{d, {}, {}, {}, {}};
  }
  drives[d]->cwd = loc.host;
  drives[d]->cwdText = loc.joined(false);
  if (makeCurrent) current = d;
  followHostCwd();
  return DosError::Ok;
}

DosError Dos::Impl::hostToDos(std::string_view hostPathText, DosText& out) {
  std::string path = realHost(normalHost(hostPathText));
  int best = -1;
  std::vector<std::string> rest, bestRest;
  // The longest root wins: with C=/ and H=/home/ann, /home/ann/x belongs to H:. Automatic drives
  // take part, and between equal roots the lower letter stays.
  for (int d = 0; d < 26; ++d)
    if (drives[d] && below(drives[d]->root, path, rest) &&
        (best < 0 || drives[d]->root.size() > drives[best]->root.size()))
      best = d, bestRest = rest;
  bool directory = isDirectory(path);
  if (best < 0) {  // outside every drive: the host named it, so give it a drive
    // A drive needs a directory as its root, so for a file or a missing name its parent is used.
    char letter = autoDrive(directory ? path : path.substr(0, std::max<std::size_t>(path.rfind('/'), 1)));
    if (!letter) return DosError::PathTooLong;
    // Runs again at most once for this reason, as the new root contains the path.
    return hostToDos(hostPathText, out);
  }
  std::string leafName;
  // namesOf is for directories, so a last component that is not one is taken off and named
  // separately below.
  if (!directory && !bestRest.empty()) leafName = bestRest.back(), bestRest.pop_back();
  Location loc;
  if (!namesOf(std::uint8_t(best), bestRest, loc)) return DosError::PathNotFound;
  std::string leafShort;
  if (!leafName.empty()) {
    auto listing = listings.get(hostPath(loc));
    // An existing entry gives its short name from the listing. A missing one has none to give, so
    // it is accepted only if its own name already has a valid short form in the code page.
    long i = listing ? listing->findHost(leafName) : -1;
    if (i >= 0) {
      leafShort = listing->names[std::size_t(i)].shortName.str();
    } else if (!cp.fromHost(leafName, leafShort) || !isShortName(leafShort, cp)) {
      return DosError::FileNotFound;
    }
    leafShort = cp.upper(leafShort);
  }
  if (!fitsDos(loc)) {
    char letter = autoDrive(hostPath(loc));
    if (!letter) return DosError::PathTooLong;
    loc = Location{std::uint8_t(letter - 'A'), {}, {}, {}, {}};
  }
  out = std::string(1, char('A' + loc.drive)) + ":\\";
  out += loc.joined(false);
  // A root's text already ends in its backslash: "C:\" takes A.TXT directly, "C:\WORK" needs one
  // between.
  if (!leafShort.empty()) out += (loc.host.empty() ? "" : "\\") + leafShort;
  return DosError::Ok;
}

// The public calls.

Dos::Dos(Memory& memory, DosOptions options) : impl_(std::make_unique<Impl>(memory, std::move(options))) {
  // A write past the file-size limit fails as on a full disk, as DOS
  // reports it, instead of ending the process with a partial file.
  signal(SIGXFSZ, SIG_IGN);
  catchEndingSignals();
  impl_->setUpDrives();
}

// Defined here, where Impl is a complete type, as unique_ptr needs to delete it.
Dos::~Dos() = default;

Dos::OneLook::OneLook(Dos& dos) : dos_(dos) { dos_.impl_->watches.beginLook(); }

Dos::OneLook::~OneLook() { dos_.impl_->watches.endLook(); }

// A copy made ahead before is of the disk as it was then: it goes.
void Dos::lookAgain() {
  impl_->watches.changedHere();
  impl_->ahead.drop();
}

int Dos::codePage() const { return impl_->cp.number(); }

std::uint8_t Dos::currentDrive() const { return impl_->current; }

DosError Dos::setDrive(std::uint8_t drive) {
  if (DosError e = impl_->driveReady(drive); !ok(e)) return e;
  impl_->current = drive;
  impl_->followHostCwd();
  return DosError::Ok;
}

DosError Dos::currentDirectory(std::uint8_t drive, DosText& out) const {
  // Here 0 is the current drive and 3 is C:, unlike setDrive and driveStatus, where 2 is C:.
  std::uint8_t d = drive == 0 ? impl_->current : std::uint8_t(drive - 1);
  if (DosError e = impl_->driveReady(d); !ok(e)) return e;
  Drive& dr = *impl_->drives[d];
  Location loc;
  // The names are worked out afresh and saved; when the directory has vanished, the text last seen
  // is returned instead.
  if (impl_->namesOf(d, dr.cwd, loc)) {
    dr.cwdText = loc.joined(false);
  }
  out = dr.cwdText;
  return DosError::Ok;
}

DosError Dos::changeDir(std::string_view path) {
  // An empty path would parse as relative without parts and succeed by entering the current
  // directory again.
  if (path.empty()) return DosError::PathNotFound;
  return impl_->changeDirTo(path);
}

DosError Dos::hostToDos(std::string_view hostPath, DosText& dosPath) {
  return impl_->hostToDos(hostPath, dosPath);
}

DosError Dos::dosToHost(std::string_view dosPath, std::string& hostPath) const {
  Leaf leaf;
  if (DosError e = impl_->resolveLeaf(dosPath, leaf); !ok(e)) return e;
  hostPath = impl_->hostPath(leaf.dir);
  if (leaf.isDirRef) return DosError::Ok;
  std::string name;
  // An existing entry gives the host's own spelling. A missing name is converted from its DOS
  // text, so the path of a file yet to be made can be had, provided its directory exists.
  if (leaf.slot())
    name = leaf.host();
  else if (!impl_->cp.toHost(leaf.text, name))
    return DosError::PathNotFound;
  if (hostPath.back() != '/') hostPath += '/';
  hostPath += name;
  return DosError::Ok;
}

std::string Dos::programHostDirectory() const {
  std::string exe = impl_->options.programHostPath;
  if (exe.empty()) {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    exe = n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
  }
  std::string dir = normalHost(exe);
  return dir.substr(0, std::max<std::size_t>(dir.rfind('/'), 1));
}

bool Dos::hostFileExists(std::string_view hostPath) const {
  struct stat st;
  return stat(std::string(hostPath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

DosText Dos::programDirectory() {
  std::string dir = programHostDirectory();
  DosText out;
  if (!ok(impl_->hostToDos(dir, out))) return {};
  if (out.back() != '\\') out += '\\';
  return out;
}

std::vector<char> Dos::takeNewDrives() {
  std::vector<char> out;
  // The swap empties the list, so each letter is handed over once.
  out.swap(impl_->newDrives);
  return out;
}

bool Dos::outsideMappedDrives(char letter) const {
  int d = std::toupper(static_cast<unsigned char>(letter)) - 'A';
  if (d < 0 || d >= 26 || !impl_->drives[d] || !impl_->drives[d]->automatic) return false;
  std::vector<std::string> rest;
  // Compared with mapped drives only. An automatic drive made because its path was too long lies
  // below a mapped root and gives false.
  for (const auto& mapped : impl_->drives)
    if (mapped && !mapped->automatic && below(mapped->root, impl_->drives[d]->root, rest)) return false;
  return true;
}

std::map<char, std::string> Dos::automaticDrives() const {
  std::map<char, std::string> out;
  for (int d = 0; d < 26; ++d)
    if (impl_->drives[d] && impl_->drives[d]->automatic) out[char('A' + d)] = impl_->drives[d]->root;
  return out;
}

// A letter the drive map took meanwhile keeps its mapping; a directory
// that is gone gives a drive that is not ready, as a vanished mapping does.
void Dos::restoreAutomaticDrives(const std::map<char, std::string>& drives) {
  for (const auto& [letter, host] : drives) {
    if (letter < 'A' || letter > 'Z' || host.empty() || host[0] != '/') continue;
    auto& slot = impl_->drives[letter - 'A'];
    // Fills the slot directly, without newDrives or the hook, so a restored drive is not announced
    // as new.
    if (!slot) slot = dos_detail::Drive{host, true, {}, {}};
  }
}

// Drives given out while the constructor ran came before any hook; takeNewDrives still reports
// them.
void Dos::setAutomaticDrivesHook(std::function<void()> hook) { impl_->automaticDrivesHook = std::move(hook); }

}  // namespace kd
