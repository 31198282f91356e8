// The real screen: the filer's frame on the alternate screen, sent as the
// difference from the frame sent before; the normal screen as the DOS
// screen.
#pragma once
#include <memory>
#include <optional>
#include <string>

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

 private:
  std::shared_ptr<Terminal> terminal_;
  TerminalControls controls_;
  std::optional<Frame> last_;
  bool dosShown_ = false;
  bool suspended_ = false;
  std::string title_;
  bool titlePending_ = false;
};

}  // namespace kd
