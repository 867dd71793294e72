#include <gtest/gtest.h>

#include <random>

#include "MenuFixture.h"
#include "stage/GameRunScene.h"

namespace menu_test {
namespace {

// Taps anywhere, at any moment: half on the centre of some visible button,
// half at random points, with random pauses between them. Nothing may crash,
// and what the menu and its dialogs do must keep the profile sound.
class MenuMonkeyTest : public MenuTest {
 protected:
  std::vector<engine::MenuItem*> visibleButtons() {
    std::vector<engine::MenuItem*> found;
    forEachNode(scene(), [&](engine::Node* node) {
      auto* item = dynamic_cast<engine::MenuItem*>(node);
      if (item && item->isVisibleOnScreen() && dynamic_cast<engine::Menu*>(item->getParent())) found.push_back(item);
    });
    return found;
  }
};

TEST_F(MenuMonkeyTest, RandomTapsNeverBreakTheMenuOrThePurse) {
  std::mt19937 random(20240610);
  profile()->changeDiamond(60);
  int bombs = profile()->getBomb(), paints = profile()->getPaint(), rainbows = profile()->getRainBow();
  openMenu();
  engine::Size visible = engine::Director::getInstance().getVisibleSize();
  std::uniform_real_distribution<float> x(0, visible.width), y(0, visible.height);
  std::uniform_int_distribution<int> pause(0, 90);

  for (int i = 0; i < 1500; ++i) {
    std::vector<engine::MenuItem*> candidates = visibleButtons();
    if (!candidates.empty() && random() % 2 == 0) {
      // The run scene is another screen's business: stay on the menu.
      engine::MenuItem* item = candidates[random() % candidates.size()];
      std::string name = item->getHandlerName();
      if (name == "GameLoginScene.newGameStart" || name == "GameLoginScene.continueGame") continue;
      tap(centreOf(item));
    } else {
      tap(x(random), y(random));
    }
    step(pause(random));
    if (!dynamic_cast<GameLoginScene*>(scene()->getChildren().front())) openMenu();

    ASSERT_GE(profile()->getDiamond(), 0) << "tap " << i;
    // Nothing on the menu spends a prop.
    ASSERT_GE(profile()->getBomb(), bombs) << "tap " << i;
    ASSERT_GE(profile()->getPaint(), paints) << "tap " << i;
    ASSERT_GE(profile()->getRainBow(), rainbows) << "tap " << i;
    // Keep the purse topped up, so the shop and the wheel go on working.
    if (profile()->getDiamond() < 10) profile()->changeDiamond(40);
    bombs = profile()->getBomb();
    paints = profile()->getPaint();
    rainbows = profile()->getRainBow();
  }
  EXPECT_TRUE(profile()->getZP()) << "the monkey reached the wheel";
}

}  // namespace
}  // namespace menu_test
