// The expanded-memory page frame: the listing and the screen buffers share
// it, so every user maps its region first. Without expanded memory in use
// the map calls do nothing.
#pragma once
#include <cstddef>

namespace kd {

struct ListingStorage;
struct Settings;
class Ems;

// Expanded memory is present when the driver answers.
void DetectExpandedMemory(ListingStorage& storage, const Ems& ems);
// Pages of 16 KiB that hold this many bytes.
unsigned EmsPagesFor(std::size_t bytes);
// Expanded-memory pages the storage needs for a screen of this many bytes.
unsigned EmsPagesNeeded(std::size_t screenBytes);
// The settings allow expanded memory and it has this many pages free.
bool EmsWanted(ListingStorage& storage, Ems& ems, const Settings& settings, unsigned pages);
// Allocates and names the handle and finds the frame; on any failure the
// pages go back and DOS blocks are used instead.
bool TakeExpandedMemory(ListingStorage& storage, Ems& ems, unsigned pages);
// The three mapping tables of the frame, for screens of screenPages each.
void FillMapTables(ListingStorage& s, unsigned screenPages);

void MapListing(ListingStorage& storage, Ems& ems);
void MapScreens(ListingStorage& storage, Ems& ems);
void UnmapPages(ListingStorage& storage, Ems& ems);

}  // namespace kd
