// The real screen: the filer's frame on the alternate screen, sent as the
// difference from the frame sent before; the normal screen as the DOS
// screen.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "base/unique_fd.h"
#include "machine/bios/video.h"
#include "machine/term/renderer.h"
#include "machine/term/terminal.h"

namespace kd {

class TerminalDisplay : public Display {
 public:
  explicit TerminalDisplay(std::shared_ptr<Terminal> terminal);

  void present(const Video& video) override;
  void setDosScreenShown(bool shown) override;
  void suspend() override;
  void resume() override;
  void setTitle(std::string_view text) override;
  void invalidate() { last_.reset(); }  // the next present draws everything
  // The first screen waits until this descriptor ends (its other end is
  // closed), or a while at most: the companion's work before it.
  void awaitBeforeFirstScreen(unique_fd ready) { ready_ = std::move(ready); }

 private:
  std::shared_ptr<Terminal> terminal_;
  unique_fd ready_;
  TerminalControls controls_;
  std::optional<Frame> last_;
  bool dosShown_ = false;
  bool suspended_ = false;
  std::string title_;
  bool titlePending_ = false;
};

}  // namespace kd
