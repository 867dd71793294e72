// The idle hint: ten seconds after a turn settles, the largest group pulses.
// The end-of-turn check picks the group and arms the wait; any move that
// changes the board takes it down first.

#include "stage/GameRunScene.h"

void GameRunScene::doPrompt(float) {
  for (ColorBox* box : promptBoxes) box->doStandByAnimation();
  promptShowing = true;
}

void GameRunScene::stopBoxesAnimation() {
  for (ColorBox* box : promptBoxes) {
    box->stopAllActions();
    box->setScale(1.0f);
  }
  promptBoxes.clear();
  promptShowing = false;
}

void GameRunScene::takeDownHint() {
  if (promptShowing) {
    stopBoxesAnimation();
    return;
  }
  promptBoxes.clear();
  unschedule("doPrompt");
}
