/*
 * Lays out a fixed page of help on a centred panel and closes it on request. Positions start from
 * the panel's centre and run on from element to element: the title hangs off the band, the close
 * button off the title, and the prop lines off their heading. All of them are nominal, because the
 * dialog as a whole is scaled afterwards.
 */
#include "menu/HelpLayer.h"

#include "engine/director/Director.h"
#include "engine/input/Menu.h"
#include "engine/node/Sprite.h"
#include "engine/text/Label.h"

namespace {

constexpr float kDialogScale = 1.8f;
constexpr const char* kFont = "Arial";
// Sizes before the dialog's own scale: 15 appears as 27, and 12 as 21.6.
constexpr float kRuleTextSize = 15;
constexpr float kPropTextSize = 12;
constexpr float kPropSpacing = 50;

// One prop's picture and its description; a new entry in the table adds a line at the bottom
// without changes to the layout loop.
struct PropLine {
  const char* icon;
  const char* text;
};

// Top to bottom, each line 50 below the one above.
constexpr PropLine kPropLines[] = {
    {"prop_bomb.png", "魔法炸弹:消除选中星星的周围9个星星\n(每次消耗10枚星钻)"},
    {"prop_paint.png", "魔法刷子:可以随意的改变选中星星的颜色\n(每次消耗10枚星钻)"},
    {"prop_rainbow.png", "天旋地转:使用以后所有的星星颜色随机改变\n(每次消耗15星钻)"},
};

engine::Label* helpText(const char* text, float size) {
  auto* label = engine::Label::createWithSystemFont(text, kFont, size);
  label->setTextColor(engine::Color4B{0, 0, 0, 255});
  return label;
}

}  // namespace

HelpLayer* HelpLayer::create() { return initialised(new HelpLayer()); }

void HelpLayer::addWidgetUI() {
  engine::Size visible = engine::Director::getInstance().getVisibleSize();
  float midX = visible.width / 2;
  auto* panel = addPanel("dialog_bg.png");
  panel->setScale(0.8f);
  float by = panel->getPositionY();
  float panelHeight = panel->getContentSize().height;

  auto* band = engine::Sprite::create("dialog_title_bg.png");
  // The panel is drawn at 0.8, but its content size is unscaled, so the factor is needed to reach
  // its upper edge: a picture 500 high puts the band 200 above the centre.
  band->setPosition(midX, static_cast<float>(by + 0.8 * panelHeight / 2));
  band->setScale(0.8f);
  addChild(band, kOnPanelZ);

  auto* title = engine::Sprite::create("dialog_title_help.png");
  title->setPosition(band->getPositionX(), band->getPositionY() + 20);
  // Scales the dialog itself, not the title, and so multiplies the children's own scales: the
  // panel at 0.8 ends up at 1.44.
  setScale(kDialogScale);
  addChild(title, kOverPanelZ);

  auto* close = engine::MenuItemImage::create("dialog_close.png", "dialog_close.png", MENU_HANDLER(HelpLayer, exitClick));
  close->setScale(1.0f);
  // Leaves 50 between the edges of title and button: with widths 200 and 60 the centres are 100 +
  // 30 + 50 = 180 apart.
  close->setPosition(title->getPositionX() + title->getContentSize().width / 2 + close->getContentSize().width / 2 + 50,
                     title->getPositionY());
  addButtons(this, kButtonsZ, {close});

  auto* upperPicture = engine::Sprite::create("dialog_help_1.png");
  upperPicture->setPosition(midX, by + 120);
  upperPicture->setScale(0.8f);
  addChild(upperPicture, kOnPanelZ);
  auto* lowerPicture = engine::Sprite::create("dialog_help_2.png");
  lowerPicture->setPosition(midX, by);
  lowerPicture->setScale(0.8f);
  addChild(lowerPicture, kOnPanelZ);

  auto* rules = helpText("玩法:点击颜色连接在一起的星星消除分数达\n到目标即可过关。", kRuleTextSize);
  rules->setPosition(midX, by + 190);
  addChild(rules, kOnPanelZ);
  auto* scoring = helpText("消灭的星星越多得到的分数越高", kRuleTextSize);
  scoring->setPosition(midX, by + 60);
  addChild(scoring, kOnPanelZ);
  auto* propsHeading = helpText("道具:", kRuleTextSize);
  propsHeading->setPosition(midX - 120, by - 70);
  addChild(propsHeading, kOnPanelZ);

  // The first icon sits at by - 100, under the heading, and the next two at by - 150 and by - 200.
  engine::Vec2 iconAt(propsHeading->getPositionX(), propsHeading->getPositionY() - 30);
  for (const PropLine& line : kPropLines) {
    auto* icon = engine::Sprite::create(line.icon);
    icon->setPosition(iconAt);
    icon->setScale(0.9f);
    addChild(icon, kOnPanelZ);
    // Left edge 30 to the right of the icon's centre.
    auto* text = helpText(line.text, kPropTextSize);
    // The label is placed by its centre, so half its width is added: a text 200 wide is centred
    // 130 right of the icon, and lines of different length still start level.
    text->setPosition(iconAt.x + 30 + text->getContentSize().width / 2, iconAt.y);
    addChild(text, kOnPanelZ);
    iconAt.y -= kPropSpacing;
  }
}

// Removal can destroy the dialog, so nothing may use it after this call.
void HelpLayer::exitClick(engine::Ref*) { removeFromParent(); }
