#include "console/screen.h"

#include "core/filer.h"

namespace kd {

void ReadStartupConsole(Filer&) {}
void SaveDosScreen(Filer&) {}
void SetUpPalette(Filer&) {}
void SetUpScreen(Filer&) {}
void SetWindow(Filer&, int, int, int, int) {}
void MoveTo(Filer&, int, int) {}
int CursorX(const Filer&) { return {};}
int CursorY(const Filer&) { return {};}
void WriteText(Filer&, std::string_view) {}
void WriteChar(Filer&, char) {}
void WriteNumber(Filer&, std::int64_t) {}
void WriteLine(Filer&, std::string_view) {}
void WriteSpaces(Filer&, int) {}
void ClearArea(Filer&) {}
void InsertLine(Filer&) {}
void DeleteLine(Filer&) {}
std::uint8_t ColourAttribute(std::uint16_t) { return {};}
void SetColour(Filer&, std::uint16_t) {}
void SetAttribute(Filer&, std::uint8_t) {}
void SetCursorShape(Filer&, std::uint16_t) {}
std::string_view Spaces(int) { return {};}
bool IsDoubleByteSystem(const Filer&) { return {};}
bool IsLeadByte(std::uint8_t) { return {};}
void ResetConsole(Filer&) {}
void SaveScreen(Filer&) {}
void RestoreScreen(Filer&) {}
void ShowDosScreen(Filer&) {}
void ShowFilerScreen(Filer&) {}
void RestorePalette0(Filer&) {}

}  // namespace kd
