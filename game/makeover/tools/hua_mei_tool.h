#pragma once
// HuaMeiTool ("HuaMei"): the player picks a brow shape on the style strip and draws in her
// right brow, then her left one with the same shape.
//
//   start    the strip with the description's `huameiRight` variants (locked until the stage
//            has zoomed to 1.6575), hint "ID_136"; main mode, back with the HUD's back button:
//            the pencil stays hidden and the next-tool button shows
//   pick     both brows hidden, the variant stored under "<character>_huameiRight_" and
//            "<character>_huameiLeft_" and bound (on the next tween update); return mode or the
//            HUD's next-level button shown (main mode): both brows of the new shape show and the
//            HUD may go on; otherwise the right brow is painted: the stage turns to it, 1 s later
//            the pencil arrives (0.5 s) and the eyes follow it
//   sides    a covered right brow keeps its look, the pencil leaves (1 s) and comes back for the
//            left brow; a covered left brow: the stage goes back, the pencil leaves and reports
//            the step; a level whose only tool this is unlocks the strip again 1.1 s later
// In DIY mode every stamp also goes to the second painter (drawableErase) when the template
// has one. A new pick at any time starts again on the right brow. Main thread only.
#include <memory>

#include "game/makeover/tools/one_area_paint_tool.h"

class HuaMeiTool : public OneAreaPaintTool {
  public:
    static constexpr float kCameraScale = 1.6575f;

    Engine::Vector3 DragOffset{0, 0, 0};     // template: tool position minus pointer position
    Engine::Ref<DrawableExt> drawableErase;  // template: fed only in DIY mode
    int index = -1;                          // the applied variant
    int FinishCount = 0;                     // brows finished, 0 or 1
    std::shared_ptr<Engine::AudioClip> sound;
    Engine::Ref<Engine::Tween> seqMoveOut;  // the running exit

    void InitTool(const ToolInfo* info) override;
    void OnSelectCallback(int index);
    void _SelectDone(int index);
    void Connect();
    void ResetSide();
    void MoveIn();
    void MoveOut();
    Engine::SpriteRenderer* PaintLayer() const override;

    static void Describe(Engine::TypeBuilder<HuaMeiTool>& t);

  protected:
    DragStyle Style() const override;
    Engine::Vector3 PointerToTool() const override { return DragOffset; }
    std::shared_ptr<Engine::AudioClip> DragSound() const override { return sound; }
    DrawableExt* SecondPainter() const override;
    void OnPainted() override;
};
