#pragma once
// FenBingTool ("FenBing"): the powder puff powders the face (`fenbing`); see PowderTool.
#include "game/makeover/tools/powder_tool.h"

class FenBingTool : public PowderTool {
  public:
    Engine::SpriteRenderer* PaintLayer() const override;
    static void Describe(Engine::TypeBuilder<FenBingTool>& t);

  protected:
    Arrival ArrivalMoves() const override { return {{5, -2, 0}, 0.5f}; }
};
