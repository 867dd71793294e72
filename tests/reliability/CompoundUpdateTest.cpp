// Every change of the profile that writes several entries does so in one
// transaction of the store, with its writes in the order they always had.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/storage/KeyValueStore.h"
#include "menu/MenuFixture.h"
#include "profile/MyStringTransform.h"
#include "stage/BackLayer.h"
#include "stage/GameRunScene.h"

namespace {

using Updates = std::vector<std::vector<std::string>>;

// A memory store that notes the entry name of every set, grouped by the
// outermost transaction it was made in; a set outside any is a group alone.
class RecordingStore : public engine::MemoryKeyValueStore {
 public:
  explicit RecordingStore(const std::vector<std::pair<std::string, std::string>>& entries) {
    for (const auto& [key, value] : entries) engine::MemoryKeyValueStore::setStringForKey(key, value);
  }
  void setStringForKey(const std::string& key, const std::string& value) override {
    engine::MemoryKeyValueStore::setStringForKey(key, value);
    if (!isInTransaction()) updates.emplace_back();
    updates.back().push_back(entryNameOf(key));
  }
  // The groups that wrote something.
  Updates writingUpdates() const {
    Updates writing;
    for (const auto& update : updates) {
      if (!update.empty()) writing.push_back(update);
    }
    return writing;
  }

 protected:
  void beginBatch() override {
    engine::MemoryKeyValueStore::beginBatch();
    updates.emplace_back();
  }

 private:
  static std::string entryNameOf(const std::string& key) {
    for (const char* name : {"Diamond", "BombNumber", "PaintNumber", "RainbowNumber", "HighScore", "Score",
                             "PointScore", "Leavel", "Continue", "Day", "Month", "Year", "DZP_INITED"}) {
      if (key == MyStringTransform::storedKeyFor(name)) return name;
    }
    return key;
  }
  Updates updates;
};

class CompoundUpdateTest : public menu_test::MenuTest {
 protected:
  // Runs `act` on a recording copy of the store as it is now.
  Updates record(const std::function<void()>& act) {
    auto recording = std::make_unique<RecordingStore>(engine::KeyValueStore::shared().entries());
    RecordingStore* recorder = recording.get();
    std::unique_ptr<engine::KeyValueStore> previous = engine::KeyValueStore::takeShared();
    engine::KeyValueStore::setShared(std::move(recording));
    act();
    Updates updates = recorder->writingUpdates();
    engine::KeyValueStore::setShared(std::move(previous));
    return updates;
  }
  GameRunScene* startGame() {
    engine::Scene* runScene = GameRunScene::scene(true);
    engine::Director::getInstance().replaceScene(runScene);
    step();
    return dynamic_cast<GameRunScene*>(runScene->getChildren().front());
  }
};

TEST_F(CompoundUpdateTest, EachChangeIsOneTransactionInItsOldOrder) {
  struct Case {
    const char* what;
    std::function<std::function<void()>()> arrange;  // hands back the act
    Updates expected;
  };
  const Case cases[] = {
      {"a shop purchase",
       [this] {
         openMenuSignedIn();
         profile()->changeDiamond(25);
         profile()->getBomb();
         EXPECT_TRUE(press("GameLoginScene.gotoMagicShop"));
         return std::function<void()>([this] { EXPECT_TRUE(press("MagicShopLayer.buyClick")); });
       },
       {{"Diamond", "BombNumber"}}},
      {"a sign-in claim",
       [this] {
         openMenu();  // a fresh profile is due its first day
         return std::function<void()>([this] { EXPECT_TRUE(press("SignIn.sureClick")); });
       },
       {{"Month", "Day", "Year", "Continue", "Diamond"}}},
      {"the first wheel spin",
       [this] {
         openMenuSignedIn();
         profile()->changeDiamond(20);
         EXPECT_TRUE(press("GameLoginScene.getZP"));
         return std::function<void()>([this] { EXPECT_TRUE(press("ZPLayer.buyClick")); });
       },
       {{"Diamond", "DZP_INITED"}}},
      {"the saved game",
       [this] {
         GameRunScene* game = startGame();
         game->unscheduleAllCallbacks();
         game->score = 5000;
         game->stage = 3;
         game->targetScore = 4700;
         game->highestScore = 100;
         return std::function<void()>([game] { game->saveGame(0); });
       },
       {{"Score", "Leavel", "PointScore", "HighScore"}}},
      {"leaving a lost game",
       [this] {
         GameRunScene* game = startGame();
         BackLayer* layer = BackLayer::create();
         game->addChild(layer, 100);
         layer->myGame = game;
         return std::function<void()>([layer] { layer->leaveGame(nullptr); });
       },
       {{"Leavel", "Score", "PointScore"}}},
      {"the starting stock of props",
       [this] { return std::function<void()>([this] { profile()->getPaint(); }); },
       {{"BombNumber", "PaintNumber", "RainbowNumber"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDataDirectory fresh;  // a new player for each case
    std::function<void()> act = c.arrange();
    EXPECT_EQ(record(act), c.expected);
    step(2);
  }
}

}  // namespace
