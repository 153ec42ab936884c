#pragma once
// Sorting layers: named groups of renderers drawn back to front in the table's order.
// A layer's value is its position relative to "Default" (Default = 0, layers listed before it
// are negative, after it positive); renderers sort by that value, then by order in layer.
// The table starts as just "Default"; the game sets its own once at start-up.
#include <string>
#include <vector>

namespace Engine::SortingLayer {

// Back to front. "Default" is added at the front when missing; duplicates are dropped.
void SetLayers(std::vector<std::string> backToFront);
const std::vector<std::string>& layers();
bool Exists(const std::string& name);
// Unknown names are logged once each and sort as "Default" (0).
int GetLayerValueFromName(const std::string& name);

}  // namespace Engine::SortingLayer
