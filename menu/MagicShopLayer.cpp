/*
 * Sells props for diamonds from a table of goods. addWidgetUI turns each table row into a framed
 * line whose price elements carry the row in their tag, and buyClick turns that tag back into a
 * row to find the profile functions to call. The balance and the counts live in UserInfo; the
 * dialog only shows the balance and rewrites it after a purchase.
 */
#include "menu/MagicShopLayer.h"

#include <cstdio>
#include <iterator>

#include "app/PlatformBridge.h"
#include "engine/director/Director.h"
#include "engine/input/Menu.h"
#include "engine/node/Sprite.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/Label.h"
#include "engine/text/LabelAtlas.h"
#include "profile/UserInfo.h"

namespace {

// Used for the check and the charge; the price on the buttons is a separate literal in
// addWidgetUI, so the two have to change together.
constexpr int kPrice = 10;
// The offset sets row tags apart from small values: a sender tagged 0 gives row -100 and is turned
// away.
constexpr int kFirstTag = 100;

// What differs between props, held as member pointers so that one purchase routine serves them
// all. changeCount takes the new total, not a difference.
struct Goods {
  const char* icon;
  const char* boughtEvent;  // sent after the diamonds are taken and the count raised
  int (UserInfo::*count)();
  void (UserInfo::*changeCount)(int);
};

// One row each, top to bottom; the row's buttons carry tag 100 + row.
const Goods kGoods[] = {
    {"prop_bomb.png", "buy_item_bomb", &UserInfo::getBomb, &UserInfo::changeBomb},
    {"prop_paint.png", "buy_item_paint", &UserInfo::getPaint, &UserInfo::changePaint},
    {"prop_rainbow.png", "buy_item_rainbow", &UserInfo::getRainBow, &UserInfo::changeRainBow},
};
// Taken from the table, so the layout loop and the range check in buyClick grow with it.
constexpr int kRowCount = static_cast<int>(std::size(kGoods));

// Characters are cut from the picture in cells of 40 by 50, counted from '0', so '7' is the eighth
// cell.
engine::LabelAtlas* digitLabel(const char* text) { return engine::LabelAtlas::create(text, "number3.png", 40, 50, '0'); }

// Hands the item back so that it can be tagged inside the addChild call.
engine::MenuItem* tagged(engine::MenuItem* item, int tag) {
  item->setTag(tag);
  return item;
}

}  // namespace

MagicShopLayer* MagicShopLayer::create() { return initialised(new MagicShopLayer()); }

void MagicShopLayer::addWidgetUI() {
  engine::Size visible = engine::Director::getInstance().getVisibleSize();
  auto* background = addPanel("shop_layer.png");
  background->setScale(1.0f);
  engine::Vec2 centre = background->getPosition();
  engine::Size panel = background->getContentSize();

  auto* title = engine::Sprite::create("dialog_title_magicShop.png");
  // Measured from the panel's centre: a panel 800 high puts the title 360 above it. The rows below
  // are placed from this height, so moving the title moves them too.
  title->setPosition(visible.width / 2, static_cast<float>(centre.y + 0.9 * panel.height / 2));
  addChild(title, kOverPanelZ);
  float titleY = title->getPositionY();

  auto* close =
      engine::MenuItemImage::create("dialog_close.png", "dialog_close.png", MENU_HANDLER(MagicShopLayer, exitClick));
  close->setScale(1.1f);
  close->setPosition(panel.width, static_cast<float>(centre.y + 0.8 * panel.height / 2 + 30));
  // The price elements join the close button row by row.
  engine::Menu* menu = addButtons(this, kButtonsZ, {close});

  for (int row = 0; row < kRowCount; ++row) {
    auto* frame = engine::Sprite::create("dialog_shop_item.png");
    engine::Size frameSize = frame->getContentSize();
    // With the title at 900 and a frame 150 high the rows sit at 720, 520 and 320. The height is
    // the unscaled one; drawn at 1.1 the frames are 165 high and 35 apart.
    frame->setPosition(centre.x, titleY - 180 - row * frameSize.height - 50 * row);
    frame->setScale(1.2f, 1.1f);
    addChild(frame, kOnPanelZ);

    auto* icon = engine::Sprite::create(kGoods[row].icon);
    float iconWidth = icon->getContentSize().width;
    // Lines the icon up with the frame's unscaled left edge, 10 further out: for a frame 400 wide
    // and an icon 80 wide the centre is 170 left of the frame's.
    icon->setPosition(frame->getPositionX() - frameSize.width / 2 + iconWidth / 2 - 10, frame->getPositionY());
    icon->setScale(1.2f);
    addChild(icon, kOverPanelZ);

    auto* times = engine::Sprite::create("cheng.png");
    times->setPosition(icon->getPositionX() + iconWidth / 2 + 50, icon->getPositionY());
    times->setScale(0.8f);
    addChild(times, kOverPanelZ);
    engine::Vec2 timesAt = times->getPosition();

    // Fixed text, matching the single piece that buyClick adds per press.
    auto* quantity = digitLabel("1");
    quantity->setPosition(timesAt.x + times->getContentSize().width / 2 + 20, timesAt.y - 30);
    addChild(quantity, kCountsZ);

    // Shared by the three price elements of the row, which also share the handler.
    int tag = kFirstTag + row;
    auto* plate = engine::MenuItemImage::create("dialog_shop_money.png", "dialog_shop_money.png",
                                                MENU_HANDLER(MagicShopLayer, buyClick));
    plate->setPosition(timesAt.x + 280, timesAt.y);
    plate->setScale(1.0f, 0.8f);
    menu->addChild(tagged(plate, tag));

    auto* diamond =
        engine::MenuItemImage::create("diamondIcon.png", "diamondIcon.png", MENU_HANDLER(MagicShopLayer, buyClick));
    diamond->setPosition(plate->getPositionX() - 30, plate->getPositionY());
    menu->addChild(tagged(diamond, tag));

    auto* priceText = engine::Label::createWithSystemFont("10", "Arial", 40);
    priceText->setTextColor(engine::Color4B{255, 255, 255, 255});
    auto* price = engine::MenuItemLabel::create(priceText, MENU_HANDLER(MagicShopLayer, buyClick));
    price->setPosition(plate->getPositionX() + 30, plate->getPositionY());
    menu->addChild(tagged(price, tag));
  }

  auto* balanceIcon = engine::Sprite::create("mdiamondIcon.png");
  balanceIcon->setPosition(centre.x - 100, centre.y - 180);
  balanceIcon->setScale(1.0f);
  addChild(balanceIcon, kOnPanelZ);

  // The text is a placeholder until refreshDiamondLabel runs at the end, which needs this pointer
  // set.
  diamondLabel = digitLabel("0");
  diamondLabel->setPosition(balanceIcon->getPositionX() + balanceIcon->getContentSize().width / 2 + 20,
                            balanceIcon->getPositionY() - 40);
  diamondLabel->setScale(1.5f);
  addChild(diamondLabel, kCountsZ);

  refreshDiamondLabel();
}

void MagicShopLayer::buyClick(engine::Ref* sender) {
  UserInfo* profile = UserInfo::sharedUserInfo();
  // A balance of exactly 10 still buys and leaves 0; 9 does not.
  if (profile->getDiamond() < kPrice) return;
  auto* button = dynamic_cast<engine::Node*>(sender);
  // The cast gives null for a null sender or one that is not a node, and -1 then fails the range
  // check.
  int row = button ? button->getTag() - kFirstTag : -1;
  // Only the shop's own buttons call this; anything else buys nothing.
  if (row < 0 || row >= kRowCount) return;
  const Goods& goods = kGoods[row];
  // Both or neither: a purchase cut short must not take the diamonds alone.
  engine::KeyValueStore::shared().transaction([&] {
    changeDiamond(-kPrice);
    (profile->*goods.changeCount)((profile->*goods.count)() + 1);
  });
  umengEvent(goods.boughtEvent);
  refreshDiamondLabel();
}

void MagicShopLayer::refreshDiamondLabel() {
  // Room for any 32-bit value: the longest, -2147483648, takes 11 characters and the terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", UserInfo::sharedUserInfo()->getDiamond());
  diamondLabel->setString(text);
}

// The profile's function of the same name takes the new balance, so the sum is made here: 25 with
// a delta of -10 stores 15. There is no lower limit; buyClick checks the balance beforehand.
void MagicShopLayer::changeDiamond(int delta) {
  UserInfo* profile = UserInfo::sharedUserInfo();
  profile->changeDiamond(profile->getDiamond() + delta);
}

// The pressed button belongs to this dialog and can go with it, so nothing may follow the removal.
void MagicShopLayer::exitClick(engine::Ref*) { removeFromParent(); }
