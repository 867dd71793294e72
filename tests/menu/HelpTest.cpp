/*
 * Opens the help dialog from the menu and checks its scale, its texts, the layout of its prop rows
 * and how it opens and closes. Nearly everything is read from the direct children of the
 * HelpLayer, which childrenOf returns in drawing order, so the checks depend on the order in which
 * the dialog adds its labels and icons.
 */
#include <gtest/gtest.h>

#include "MenuFixture.h"
#include "engine/text/Label.h"
#include "menu/HelpLayer.h"

namespace menu_test {
namespace {

class HelpTest : public MenuTest {};

TEST_F(HelpTest, TheDialogAndItsBackdropAreDrawnAtOnePointEightAboutTheCentre) {
  openMenuSignedIn();
  ASSERT_TRUE(press("GameLoginScene.getHelp"));
  HelpLayer* help = topDialog<HelpLayer>();
  ASSERT_TRUE(help);
  EXPECT_FLOAT_EQ(help->getScale(), 1.8f);

  engine::Size visible = engine::Director::getInstance().getVisibleSize();
  DialogMaskLayer* mask = childrenOf<DialogMaskLayer>(help).front();
  engine::Rect dimmed = mask->getWorldBoundingBox();
  // The mask grows with the dialog it belongs to: a visible width of 640 gives 1152, which is 256
  // too wide on either side when centred.
  EXPECT_FLOAT_EQ(dimmed.size.width, visible.width * 1.8f);
  EXPECT_FLOAT_EQ(dimmed.size.height, visible.height * 1.8f);
  EXPECT_FLOAT_EQ(dimmed.origin.x + dimmed.size.width / 2, visible.width / 2);
  EXPECT_FLOAT_EQ(dimmed.origin.y + dimmed.size.height / 2, visible.height / 2);

  engine::Sprite* panel = childrenOf<engine::Sprite>(help).front();
  ASSERT_EQ(pictureOf(panel), "dialog_bg.png");
  EXPECT_NEAR(centreOf(panel).x, visible.width / 2, 0.01) << "centred on the screen";
  EXPECT_NEAR(centreOf(panel).y, visible.height / 2, 0.01);
  // The panel's own scale of 0.8 multiplies with the dialog's 1.8, so it is drawn at 1.44 times
  // its picture size.
  EXPECT_FLOAT_EQ(panel->getWorldBoundingBox().size.width, panel->getContentSize().width * 0.8f * 1.8f);
}

TEST_F(HelpTest, TheTextsAreShownExactlyAsWritten) {
  openMenuSignedIn();
  ASSERT_TRUE(press("GameLoginScene.getHelp"));
  std::vector<std::string> texts;
  for (engine::Label* label : childrenOf<engine::Label>(topDialog<HelpLayer>())) {
    texts.push_back(label->getString());
    EXPECT_EQ(label->getTextColor(), (engine::Color4B{0, 0, 0, 255}));
    EXPECT_EQ(label->getSystemFontName(), "Arial");
  }
  std::vector<std::string> expected = {
      "玩法:点击颜色连接在一起的星星消除分数达\n到目标即可过关。",
      "消灭的星星越多得到的分数越高",
      "道具:",
      "魔法炸弹:消除选中星星的周围9个星星\n(每次消耗10枚星钻)",
      "魔法刷子:可以随意的改变选中星星的颜色\n(每次消耗10枚星钻)",
      "天旋地转:使用以后所有的星星颜色随机改变\n(每次消耗15星钻)",
  };
  EXPECT_EQ(texts, expected);
}

TEST_F(HelpTest, PropTextsStartThirtyRightOfTheirIcons) {
  openMenuSignedIn();
  ASSERT_TRUE(press("GameLoginScene.getHelp"));
  HelpLayer* help = topDialog<HelpLayer>();
  std::vector<engine::Sprite*> icons;
  for (engine::Sprite* sprite : childrenOf<engine::Sprite>(help)) {
    // rfind with start position 0 can match at the very beginning only, so this tests for the
    // prefix.
    if (pictureOf(sprite).rfind("prop_", 0) == 0) icons.push_back(sprite);
  }
  std::vector<engine::Label*> labels = childrenOf<engine::Label>(help);
  ASSERT_EQ(icons.size(), 3u);
  ASSERT_EQ(labels.size(), 6u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The first three labels are the two rules and the heading, so icon 0 belongs to labels[3] and
    // icon 2 to labels[5].
    engine::Label* text = labels[3 + i];
    // The left edge is compared, not the position, so the label's anchor does not matter. Both
    // values are in the dialog's coordinates, which leaves the 1.8 scale out.
    EXPECT_FLOAT_EQ(text->getBoundingBox().origin.x, icons[i]->getPositionX() + 30);
    EXPECT_FLOAT_EQ(text->getPositionY(), icons[i]->getPositionY());
    if (i > 0) {
      EXPECT_FLOAT_EQ(icons[i]->getPositionY(), icons[i - 1]->getPositionY() - 50);
    }
  }
}

TEST_F(HelpTest, TheBadgeOpensTheSameDialogAndTheCloseButtonClosesIt) {
  openMenuSignedIn();
  // Two buttons share this handler name. In drawing order the help button is the first and the
  // badge the second.
  for (int k : {1, 2}) {
    SCOPED_TRACE(k == 1 ? "help button" : "new badge");
    ASSERT_TRUE(press("GameLoginScene.getHelp", k));
    ASSERT_EQ(dialogs().size(), 1u);
    ASSERT_TRUE(topDialog<HelpLayer>());
    ASSERT_TRUE(press("HelpLayer.exitClick"));
    EXPECT_TRUE(dialogs().empty());
  }
}

}  // namespace
}  // namespace menu_test
