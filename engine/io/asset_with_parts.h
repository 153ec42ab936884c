#pragma once
// AssetWithParts: an asset whose parts are handed out and held apart from it (an atlas's
// sprites and pages). While any part is held outside the asset, the asset counts as in use:
// the resource cache keeps it, since dropping it would only make the next lookup read and
// decode it again, beside the copies of its parts still shown.

namespace Engine {

class AssetWithParts {
  public:
    virtual ~AssetWithParts() = default;
    // True while a part is held by anyone but the asset itself. Main thread only.
    virtual bool PartsInUse() const = 0;
};

}  // namespace Engine
