/*
 * Buys props in the magic shop and checks the purse, the prop counts, the balance label and the
 * events sent. kRows ties each row to the profile getter and event it should affect, so one loop
 * can test all nine buttons. openShop sets the diamonds before the shop is opened, because the
 * label shows the balance at opening.
 */
#include <gtest/gtest.h>

#include "MenuFixture.h"
#include "engine/text/LabelAtlas.h"
#include "menu/MagicShopLayer.h"

namespace menu_test {
namespace {

// A pointer to the getter, so a test can read the count through whatever profile is current.
struct Row {
  int (UserInfo::*count)();
  const char* event;
};
// Top to bottom.
const Row kRows[] = {
    {&UserInfo::getBomb, "buy_item_bomb"},
    {&UserInfo::getPaint, "buy_item_paint"},
    {&UserInfo::getRainBow, "buy_item_rainbow"},
};
constexpr int kElementsPerRow = 3;  // plate, diamond icon, "10" text

class ShopTest : public MenuTest {
 protected:
  MagicShopLayer* openShop(int diamonds) {
    openMenuSignedIn();
    profile()->changeDiamond(diamonds);
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns a pointer.
    EXPECT_TRUE(press("GameLoginScene.gotoMagicShop"));
    auto* shop = topDialog<MagicShopLayer>();
    EXPECT_TRUE(shop);
    // Drops the events of opening the menu and the shop, leaving those of the purchases.
    RecordingBridge::clear();
    return shop;
  }
  std::string balanceText(MagicShopLayer* shop) { return shop->getDiamondLabel()->getString(); }
};

TEST_F(ShopTest, OpeningSendsItsEventAndShowsTheBalance) {
  openMenuSignedIn();
  profile()->changeDiamond(37);
  RecordingBridge::clear();
  ASSERT_TRUE(press("GameLoginScene.gotoMagicShop"));
  MagicShopLayer* shop = topDialog<MagicShopLayer>();
  ASSERT_TRUE(shop);
  EXPECT_EQ(RecordingBridge::events(), std::vector<std::string>{"magic_shop"});
  EXPECT_EQ(balanceText(shop), "37");
  EXPECT_EQ(buttons("MagicShopLayer.buyClick").size(), 9u);
}

TEST_F(ShopTest, EveryElementOfARowBuysThatRowsPropForTenDiamonds) {
  for (int row = 0; row < 3; ++row) {
    for (int element = 0; element < kElementsPerRow; ++element) {
      SCOPED_TRACE("row " + std::to_string(row) + ", element " + std::to_string(element));
      // A new menu and shop with 25 diamonds for each element, so each purchase must leave 15
      // whatever came before.
      MagicShopLayer* shop = openShop(25);
      int counts[3];
      for (int i = 0; i < 3; ++i) counts[i] = (profile()->*kRows[i].count)();
      // Buttons are numbered row by row from 1: row 2, element 1 is 2 * 3 + 1 + 1 = 8.
      ASSERT_TRUE(press("MagicShopLayer.buyClick", row * kElementsPerRow + element + 1));
      EXPECT_EQ(profile()->getDiamond(), 15);
      // The other two counts are compared too, so a button that buys the wrong prop, or an extra
      // one, is noticed.
      for (int i = 0; i < 3; ++i) EXPECT_EQ((profile()->*kRows[i].count)(), counts[i] + (i == row ? 1 : 0)) << i;
      EXPECT_EQ(RecordingBridge::events(), std::vector<std::string>{kRows[row].event});
      EXPECT_EQ(balanceText(shop), "15");
      EXPECT_EQ(topDialog<MagicShopLayer>(), shop) << "the shop stays open";
    }
  }
}

TEST_F(ShopTest, ExactlyTenBuysOnceAndNineBuysNothing) {
  MagicShopLayer* shop = openShop(10);
  int bombs = profile()->getBomb();
  EXPECT_EQ(bombs, 1) << "a fresh player owns one";
  ASSERT_TRUE(press("MagicShopLayer.buyClick", 1));
  EXPECT_EQ(profile()->getDiamond(), 0);
  EXPECT_EQ(profile()->getBomb(), 2);
  EXPECT_EQ(balanceText(shop), "0");

  profile()->changeDiamond(9);
  // The diamonds were set on the profile and not by a purchase, so the label is told to read them
  // again.
  shop->refreshDiamondLabel();
  RecordingBridge::clear();
  for (int k = 1; k <= 9; ++k) ASSERT_TRUE(press("MagicShopLayer.buyClick", k));
  EXPECT_EQ(profile()->getDiamond(), 9);
  // The second bomb is from the purchase above; the nine refused presses added nothing.
  EXPECT_EQ(profile()->getBomb(), 2);
  EXPECT_EQ(profile()->getPaint(), 1);
  EXPECT_EQ(profile()->getRainBow(), 1);
  EXPECT_TRUE(RecordingBridge::events().empty());
  EXPECT_EQ(balanceText(shop), "9");
}

TEST_F(ShopTest, TheCloseButtonClosesTheShop) {
  openShop(0);
  ASSERT_TRUE(press("MagicShopLayer.exitClick"));
  EXPECT_TRUE(dialogs().empty());
  // The menu's own button is still found on screen, so closing removed the dialog and not the
  // menu.
  EXPECT_FALSE(buttons("GameLoginScene.newGameStart").empty());
}

}  // namespace
}  // namespace menu_test
