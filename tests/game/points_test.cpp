/*
 * Checks the persistent counters and switches through their managers and, for some, through the
 * raw store keys beneath. Points and item counts share one key prefix, so a balance can be read
 * back as a plain integer. Destroying the store instance stands in for a restart: the next access
 * reads from disk, and whatever was not flushed is lost.
 */
#include <climits>

#include "Core/CounterStore.h"
#include "Core/GameManager.h"
#include "Core/PointManager.h"
#include "gameapp_fixture.h"

namespace {

using PointsTest = CoreFixture;

TEST_F(PointsTest, BalanceStartsAtZeroAndNeverGoesNegative) {
    EXPECT_EQ(common::PointManager::getPoint(), 0);
    common::PointManager::setAddPoint(15);
    EXPECT_EQ(common::PointManager::getPoint(), 15);
    // The argument is -5, which is stored as 0 and not refused, so the old balance of 15 is gone.
    common::PointManager::setPoint(15 - 20);
    EXPECT_EQ(common::PointManager::getPoint(), 0);
    common::PointManager::setPoint(7);
    EXPECT_EQ(store()->getIntegerForKey("kakin-IAP-category_id-point", -1), 7);
}

TEST_F(PointsTest, WritesAreFlushed) {
    common::PointManager::setAddPoint(10);
    common::CounterStore::getInstance()->setItemCount("boost", 3);
    engine::UserDefault::destroyInstance();  // no flush of its own
    EXPECT_EQ(common::PointManager::getPoint(), 10);
    EXPECT_EQ(common::CounterStore::getInstance()->getItemCount("boost"), 3);
}

TEST_F(PointsTest, CountersSaturateInsteadOfWrapping) {
    common::PointManager::setPoint(INT_MAX - 1);
    // The plain sum would be INT_MAX + 14, which overflows a signed int, so the balance stops at
    // INT_MAX.
    common::PointManager::setAddPoint(15);
    EXPECT_EQ(common::PointManager::getPoint(), INT_MAX);

    auto* counters = common::CounterStore::getInstance();
    // Unlike the point balance, an item count may be negative. Its lower stop is INT_MIN: adding
    // -10 here would land 5 below it.
    counters->setItemCount("debt", INT_MIN + 5);
    counters->addItemCount("debt", -10);
    EXPECT_EQ(counters->getItemCount("debt"), INT_MIN);
}

TEST_F(PointsTest, AnyIdLengthFormsTheWholeKey) {
    const std::string id(400, 'x');
    common::CounterStore::getInstance()->addItemCount(id, 2);
    // Reading the raw key with default 0 shows that all 400 characters are in it. A shortened key
    // would miss and give 0.
    EXPECT_EQ(store()->getIntegerForKey("kakin-IAP-category_id-" + id, 0), 2);
    EXPECT_EQ(common::CounterStore::getInstance()->getItemCount(id), 2);
}

TEST_F(PointsTest, SoundSwitchesDefaultOnAndSurviveARestart) {
    auto* manager = GameManager::getInstance();
    EXPECT_TRUE(manager->isBgmEnable());
    EXPECT_TRUE(manager->isSeEnable());
    manager->setBgmEnable(false);
    // The switch is read back through a new store, so the false value must have been flushed by
    // the setter.
    engine::UserDefault::destroyInstance();
    EXPECT_FALSE(GameManager::getInstance()->isBgmEnable());
    EXPECT_TRUE(GameManager::getInstance()->isSeEnable());
}

TEST(GameManagerTest, StartsWithTheDefaults) {
    auto* m = GameManager::getInstance();
    EXPECT_EQ(m, GameManager::getInstance());
    EXPECT_EQ(m->apiLevel, 0);
    EXPECT_EQ(m->platform, 1);
    EXPECT_FALSE(m->normalEndingSeen);
    EXPECT_TRUE(m->leftCharacter.empty());
    EXPECT_TRUE(m->rightCharacter.empty());
    EXPECT_EQ(m->sceneId, 0);
    EXPECT_EQ(m->walkerCount, 1);
    EXPECT_EQ(m->walkerTag, 1);
}

}  // namespace
