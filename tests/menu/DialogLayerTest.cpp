// What every dialog shares, over the menu and over the run scene alike: the
// mask first and alone at the bottom, the content above it, the panel placed
// from the visible screen whatever its shape, and text that stays on it.

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "engine/text/Label.h"
#include "engine/text/LabelAtlas.h"
#include "engine/text/TextLayout.h"
#include "menu/HelpLayer.h"
#include "menu/MagicShopLayer.h"
#include "menu/SignIn.h"
#include "menu/WheelSegments.h"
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
  const char* panel = nullptr;  // the picture centred on the screen; nullptr when none is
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
    // Stage 6 has the widest standing text, "16812".
    {"stage result",
     [] {
       GuoguanLayer* result = GuoguanLayer::create(true);
       result->setInfo(3, 6);
       return result;
     },
     nullptr},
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

// Every text node below node, at any depth.
std::vector<engine::Node*> textsBelow(engine::Node* node) {
  std::vector<engine::Node*> found;
  for (engine::Node* child : node->getChildren()) {
    if (dynamic_cast<engine::Label*>(child) || dynamic_cast<engine::LabelAtlas*>(child)) found.push_back(child);
    for (engine::Node* below : textsBelow(child)) found.push_back(below);
  }
  return found;
}

std::string textOf(engine::Node* node) {
  if (auto* label = dynamic_cast<engine::Label*>(node)) return label->getString();
  return static_cast<engine::LabelAtlas*>(node)->getString();
}

TEST_F(DialogLayerTest, EveryTextOfADialogStaysInsideItsPanel) {
  struct Screen {
    float width, height;
  };
  // Every prize of the wheel's reward, as its icons and counts differ in width.
  std::vector<DialogCase> dialogs(std::begin(kDialogs), std::end(kDialogs));
  for (int prize = 1; prize <= wheel::kSegmentCount; ++prize) {
    dialogs.push_back({"wheel reward, each prize", [prize] {
                         ZPRewardLayer* reward = ZPRewardLayer::create();
                         reward->setRewardType(prize);
                         return reward;
                       }});
  }
  // A label's box is what its text may fill: a fixed width counts whole, as
  // the text it holds may be wider with other fonts.
  for (Screen screen : {Screen{640, 960}, Screen{768, 1024}, Screen{1080, 2340}}) {
    SCOPED_TRACE(testing::Message() << screen.width << " x " << screen.height);
    useScreen(screen.width, screen.height);
    for (const DialogCase& c : dialogs) {
      SCOPED_TRACE(c.name);
      engine::Node* dialog = c.make();
      scene()->addChild(dialog, GameLoginScene::kDialogZ);
      engine::Rect panel = childrenOf<engine::Sprite>(dialog).front()->getWorldBoundingBox();
      for (engine::Node* text : textsBelow(dialog)) {
        SCOPED_TRACE(textOf(text));
        engine::Rect box = text->getWorldBoundingBox();
        constexpr float kSlack = 0.01f;
        EXPECT_GE(box.origin.x, panel.origin.x - kSlack);
        EXPECT_GE(box.origin.y, panel.origin.y - kSlack);
        EXPECT_LE(box.origin.x + box.size.width, panel.origin.x + panel.size.width + kSlack);
        EXPECT_LE(box.origin.y + box.size.height, panel.origin.y + panel.size.height + kSlack);
      }
      dialog->removeFromParent();
      step();
    }
  }
}

TEST_F(DialogLayerTest, PanelTextShrinksToOneLineAndWrapsOnlyBelowThreeQuartersOfItsSize) {
  // Widths relative to the text as this machine's fonts measure it, so the
  // cases hold whatever fonts it has. Text is as high as its size, so the
  // label's height tells the size it was set at.
  const std::string text = "花费15星钻即可继续通关";
  auto measured = [&](float size, float width) {
    engine::TextStyle style;
    style.fontName = "Arial";
    style.fontSize = size;
    style.dimensions = engine::Size(width, 0);
    style.hAlign = engine::TextHAlignment::Center;
    return engine::layoutText(text, style).size;
  };
  engine::Size natural = measured(32, 0);
  ASSERT_GT(natural.width, 0);
  struct Case {
    const char* name;
    float width;  // of the box, as a share of the text's own width
    enum { Written, Fitted, Smallest } size;
  };
  const Case cases[] = {
      {"room to spare", 1.5f, Case::Written},
      {"just fits", 1.0f, Case::Written},
      {"a little too wide", 0.9f, Case::Fitted},
      {"too wide even at three quarters", 0.6f, Case::Smallest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float width = natural.width * c.width;
    engine::Label* label = DialogLayer::panelText(text, "Arial", 32, width);
    EXPECT_EQ(label->getString(), text);
    engine::Size shown = label->getContentSize();
    EXPECT_FLOAT_EQ(shown.width, width);
    float share = shown.height / natural.height;
    switch (c.size) {
      case Case::Written:
        EXPECT_EQ(label->getLineCount(), 1u);
        EXPECT_FLOAT_EQ(shown.height, measured(32, width).height);
        break;
      case Case::Fitted:
        EXPECT_EQ(label->getLineCount(), 1u);
        EXPECT_LT(share, 1);
        EXPECT_LE(natural.width * share, width * 1.001f);
        EXPECT_GT(natural.width * share, width * 0.99f) << "as large as fits, not smaller";
        break;
      case Case::Smallest:
        EXPECT_GT(label->getLineCount(), 1u) << "wrapped inside the box";
        EXPECT_FLOAT_EQ(shown.height, measured(32 * DialogLayer::kSmallestTextScale, width).height);
        break;
    }
  }
}

}  // namespace
}  // namespace menu_test
