#include "console/window_display.h"

#include "core/filer.h"

namespace kd {

void SetUpGeometry(Filer&) {}
WindowFrame FrameFor(int, int, int) { return {};}
int ListRows(const Filer&, int) { return {};}
bool ScreenLargeEnough(int, int) { return {};}
void DrawFrame(Filer&) {}
void DrawTitle(Filer&) {}
void DrawWindow(Filer&, int) {}
void DrawPathLine(Filer&, int) {}
void DrawStatusLine(Filer&, int) {}
void DrawList(Filer&, int) {}
void DrawLine(Filer&, bool, int, int) {}
void DrawCursorLine(Filer&, bool) {}
void OpenMessageArea(Filer&) {}
void ClearMessageArea(Filer&) {}
void OpenScreenFrom(Filer&, int) {}
void ClearScreenFrom(Filer&, int) {}
void OpenPopup(Filer&, int) {}
void OpenPopupInside(Filer&, int) {}
std::string EntryText(const FileEntry&) { return {};}
std::string SizeField(std::int64_t) { return {};}
std::string DisplayForm(const Filer&, std::string_view) { return {};}
std::string DisplayForm(std::string_view, bool, bool, bool) { return {};}
std::string ShortenedPath(std::string_view, int, bool) { return {};}
std::uint16_t EntryColour(const Filer&, const FileEntry&, bool) { return {};}
std::uint16_t EndOfDirColour(const Filer&, bool) { return {};}

}  // namespace kd
