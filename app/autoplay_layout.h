#pragma once
// The autoplay's layout watch: before every screenshot the screens on show are checked, and a
// tool is checked where it waits for the player (app/layout_check.h). Each problem is logged
// once, as an error line beginning "Layout: ", with the screenshot or tool it was seen at.
#include <string>

namespace Engine {
class App;
}

namespace AutoplayLayout {

// Checks the screens before each of the app's screenshots.
void Install(Engine::App& app);
// Checks the running tool (the tool parent's child of that name), now at rest.
void ToolAtRest(const std::string& toolName);
// Checks that the HUD and the strips leave the tools and the boxes they brought in sight (a
// lens case), a contact tool (`toolName`) now waiting for its first press.
void ToolInSight(const std::string& toolName);
// Problems logged so far in this run.
int ProblemCount();

}  // namespace AutoplayLayout
