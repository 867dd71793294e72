// What every dialog shares, over the menu and over the run scene alike: the
// mask first and alone at the bottom, the content above it, and the panel
// placed from the visible screen whatever its shape.

#include <gtest/gtest.h>

#include <functional>

#include "MenuFixture.h"
#include "menu/HelpLayer.h"
#include "menu/MagicShopLayer.h"
#include "menu/SignIn.h"
#include "menu/ZPLayer.h"
#include "menu/ZPRewardLayer.h"
#include "stage/BackLayer.h"
#include "stage/GuoguanLayer.h"
#include "stage/PauseLayer.h"

namespace menu_test {
namespace {

class DialogLayerTest : public MenuTest {};

struct DialogCase {
  const char* name;
  std::function<engine::Node*()> make;
  const char* panel;    // the picture centred on the screen; nullptr when none is
  float panelDrop = 0;  // how far below the centre it sits
};

const DialogCase kDialogs[] = {
    {"help", [] { return HelpLayer::create(); }, "dialog_bg.png"},
    {"shop", [] { return MagicShopLayer::create(); }, "shop_layer.png"},
    {"sign-in", [] { return SignIn::create(3); }, "login_bg.png"},
    {"wheel", [] { return ZPLayer::create(); }, "zp_bg.png"},
    {"wheel reward",
     [] {
       ZPRewardLayer* reward = ZPRewardLayer::create();
       reward->setRewardType(2);
       return reward;
     },
     "zpRewardBg.png"},
    {"stage result", [] { return GuoguanLayer::create(true); }, nullptr},
    {"mystery announcement", [] { return GuoguanLayer::create(false); }, nullptr},
    {"pause", [] { return PauseLayer::create(); }, "dialog_bg.png"},
    {"continue", [] { return BackLayer::create(); }, "dialog_bg.png", 200},
};

TEST_F(DialogLayerTest, TheMaskIsAloneAtTheBottomAndTheContentAboveIt) {
  for (const DialogCase& c : kDialogs) {
    SCOPED_TRACE(c.name);
    engine::Node* dialog = c.make();
    ASSERT_TRUE(dialog);
    scene()->addChild(dialog, GameLoginScene::kDialogZ);
    const auto& children = dialog->getChildren();
    ASSERT_GT(children.size(), 1u);
    EXPECT_TRUE(dynamic_cast<DialogMaskLayer*>(children.front()));
    EXPECT_EQ(children.front()->getLocalZOrder(), 0);
    EXPECT_EQ(childrenOf<DialogMaskLayer>(dialog).size(), 1u);
    for (std::size_t i = 1; i < children.size(); ++i) EXPECT_GT(children[i]->getLocalZOrder(), 0) << "child " << i;
    dialog->removeFromParent();
    step();
  }
}

TEST_F(DialogLayerTest, ThePanelIsPlacedFromTheVisibleScreenOfAnyShape) {
  struct Screen {
    float width, height;
  };
  // The design's shape, a taller screen showing more height, a wider one more width.
  for (Screen screen : {Screen{640, 960}, Screen{640, 1386}, Screen{1024, 768}}) {
    SCOPED_TRACE(testing::Message() << screen.width << " x " << screen.height);
    useScreen(screen.width, screen.height);
    engine::Vec2 origin = engine::Director::getInstance().getVisibleOrigin();
    engine::Size visible = engine::Director::getInstance().getVisibleSize();
    for (const DialogCase& c : kDialogs) {
      if (!c.panel) continue;
      SCOPED_TRACE(c.name);
      engine::Node* dialog = c.make();
      scene()->addChild(dialog, GameLoginScene::kDialogZ);
      std::vector<engine::Sprite*> sprites = childrenOf<engine::Sprite>(dialog);
      ASSERT_FALSE(sprites.empty());
      engine::Sprite* panel = sprites.front();
      EXPECT_EQ(pictureOf(panel), c.panel);
      EXPECT_EQ(panel->getLocalZOrder(), 1);
      // Scaled dialogs scale about the centre of the design screen, so only
      // an unscaled one keeps the drop as it is.
      float drop = c.panelDrop * dialog->getScale();
      EXPECT_NEAR(centreOf(panel).x, origin.x + visible.width / 2, 0.01);
      EXPECT_NEAR(centreOf(panel).y, origin.y + visible.height / 2 - drop, 0.01);
      dialog->removeFromParent();
      step();
    }
  }
}

}  // namespace
}  // namespace menu_test
