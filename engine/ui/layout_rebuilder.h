#pragma once
// Runs the four layout steps (see layout_element.h) over one tree. Called by UISystem for every
// root canvas in the Layout phase; ScrollRect and RecyclingGridView call it on their content
// when they need sizes at once.
namespace Engine {

class RectTransform;

namespace LayoutRebuilder {
void Rebuild(RectTransform* root);
}

}  // namespace Engine
