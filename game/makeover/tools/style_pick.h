#pragma once
// StylePick: the style-strip half of the style tools (the lipstick and the blush): which names
// the strip offers for a variant array, which variant a strip position stands for, opening the
// strip with the tool's callback, its busy lock, and whether a pick only swaps the finished
// look (the level's last step is done and the strip stayed open: the HUD's next-level button
// is shown).
//
// Holiday variants are the names containing "hd", the last entries of an array. With the
// configuration's showHoliday 0 they are not offered; with 1 they are offered first, so strip
// position p stands for variant p - hdCount, plus the array's length when p < hdCount; with any
// other value the array is offered in order and p is the variant index.
// Main thread only.
#include <functional>
#include <string>
#include <vector>

class ToolBase;

namespace StylePick {

// The configuration's showHoliday (0 without a configuration).
int ShowHoliday();
// The strip's names for `variants`: HDClose then IconSort; the holiday names offered are
// added to tool.hdCount.
std::vector<std::string> StripNames(ToolBase& tool, const std::vector<std::string>& variants);
// The variant a strip position stands for (see above).
int VariantIndex(int stripIndex, int hdCount, int variantCount, int showHoliday);
// Opens the style strip with (names, step name, false), sets its callback, and locks it.
// False (logged) without a screen manager or strip.
bool OpenStrip(const std::vector<std::string>& names, const std::string& stepName,
               std::function<void(int)> callback);
// The strip's busy lock: false while a pick is being applied (nothing without a strip).
void SetCanChangeIcon(bool on);
// Main mode and the HUD's next-level button shown.
bool PickOnly();
// Stores the variant under <character object name> + suffix ("_kouhong_") and saves.
void StoreVariant(const std::string& suffix, int variant);

}  // namespace StylePick
