#pragma once
// LianGaoGuangTool ("LianGaoGuang"): the highlight brush lights the cheekbones and the nose
// (`liangaoguang`); see PowderTool.
#include "game/makeover/tools/powder_tool.h"

class LianGaoGuangTool : public PowderTool {
  public:
    Engine::SpriteRenderer* PaintLayer() const override;
    static void Describe(Engine::TypeBuilder<LianGaoGuangTool>& t);

  protected:
    Arrival ArrivalMoves() const override { return {{4, -1, 0}, 0}; }
};
