#pragma once
// Whatever shows the diamond balance while a game runs (the run scene's HUD):
// the profile tells it of every change. The profile sits below the screens,
// so it knows them only through this.

class DiamondDisplay {
 public:
  virtual void refreshDiamondLabel() = 0;

 protected:
  ~DiamondDisplay() = default;
};
