#include "machine/dos/shell_dialect.h"

#include <sys/stat.h>
#include <unistd.h>

namespace kd::dos_detail {

namespace {

const std::string* variable(const Environment& env, std::string_view name) {
  for (const auto& [k, v] : env)
    if (k == name) return &v;
  return nullptr;
}

bool isProgram(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A host program named by a value: a path, or a name found along PATH.
std::string programNamed(const std::string& value, const Environment& env) {
  if (value.empty()) return {};
  if (value.find('/') != std::string::npos) return isProgram(value) ? value : std::string();
  const std::string* path = variable(env, "PATH");
  std::string_view dirs = path ? std::string_view(*path) : "/usr/bin:/bin";
  while (true) {
    std::size_t colon = dirs.find(':');
    std::string candidate = std::string(dirs.substr(0, colon)) + "/" + value;
    if (isProgram(candidate)) return candidate;
    if (colon == std::string_view::npos) return {};
    dirs.remove_prefix(colon + 1);
  }
}

// Length of the UTF-8 sequence at i, or 1 for a byte that starts none.
std::size_t sequenceLength(std::string_view s, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  if (i + n > s.size()) return 1;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return 1;
  return n;
}

// One word built from quoted runs and escaped byte runs.
class Word {
 public:
  explicit Word(ShellFamily family) : family_(family) {}
  void plain(std::string_view text) {
    for (char c : text) plainChar(c);
  }
  // A character of the code page beyond ASCII: its bytes as they are (a
  // second byte may look like a backslash).
  void plainCharacter(std::string_view dos) {
    open();
    out_ += dos;
  }
  void escaped(std::string_view bytes) {
    close();
    if (family_ == ShellFamily::Fish) {
      static const char* hex = "0123456789abcdef";
      for (unsigned char b : bytes) out_ += std::string("\\X") + hex[b >> 4] + hex[b & 15];
      return;
    }
    std::string octal;
    for (unsigned char b : bytes)
      octal += std::string("\\") + char('0' + (b >> 6)) + char('0' + ((b >> 3) & 7)) + char('0' + (b & 7));
    // printf's format holds only the escapes: no "%", nothing to expand.
    out_ += family_ == ShellFamily::Csh ? "\"`printf '" + octal + "'`\"" : "\"$(printf '" + octal + "')\"";
  }
  std::string take() {
    if (out_.empty()) return "''";
    close();
    return out_;
  }

 private:
  void open() {
    if (!quoted_) out_ += '\'';
    quoted_ = true;
  }
  void close() {
    if (quoted_) out_ += '\'';
    quoted_ = false;
  }
  void plainChar(char c) {
    if (c == '\'') {
      if (family_ == ShellFamily::Fish) {
        open();
        out_ += "\\'";
      } else {
        close();
        out_ += "\\'";
      }
      return;
    }
    if (family_ == ShellFamily::Fish && c == '\\') {
      open();
      out_ += "\\\\";
      return;
    }
    if (family_ == ShellFamily::Csh && (c == '!' || c == '\n')) {
      open();
      out_ += '\\';  // csh expands history and ends words even inside quotes
      out_ += c;
      return;
    }
    open();
    out_ += c;
  }
  ShellFamily family_;
  std::string out_;
  bool quoted_ = false;
};

}  // namespace

std::string interpreterPath(const Environment& env) {
  for (const char* name : {"COMSPEC", "SHELL"})
    if (const std::string* v = variable(env, name))
      if (std::string p = programNamed(*v, env); !p.empty()) return p;
  return "/bin/sh";
}

ShellFamily shellFamily(const std::string& shellPath) {
  std::string base = shellPath.substr(shellPath.rfind('/') + 1);
  if (base == "fish") return ShellFamily::Fish;
  if (base == "csh" || base == "tcsh") return ShellFamily::Csh;
  return ShellFamily::Bourne;
}

std::string quoteWord(ShellFamily family, std::string_view host, const CodePage& cp, bool asciiOnly) {
  Word word(family);
  std::string pending;  // bytes waiting to be escaped together
  for (std::size_t i = 0; i < host.size();) {
    std::size_t n = sequenceLength(host, i);
    std::string_view one = host.substr(i, n);
    bool ascii = static_cast<unsigned char>(one[0]) < 0x80;
    std::string dos;
    if (ascii || (!asciiOnly && cp.fromHost(one, dos) && !dos.empty())) {
      if (!pending.empty()) word.escaped(pending), pending.clear();
      if (ascii)
        word.plain(one);
      else
        word.plainCharacter(dos);
    } else {
      pending.append(one);
    }
    i += n;
  }
  if (!pending.empty()) word.escaped(pending);
  return word.take();
}

std::string scriptCall(ShellFamily family, const std::string& quotedScript) {
  return (family == ShellFamily::Bourne ? ". " : "source ") + quotedScript;
}

}  // namespace kd::dos_detail
