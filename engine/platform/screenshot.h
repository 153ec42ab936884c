#pragma once
// Writes the current screen (the window's back buffer or the headless target) as PNG.
#include <string>

namespace Engine {
bool WriteScreenshot(const std::string& path);
}
