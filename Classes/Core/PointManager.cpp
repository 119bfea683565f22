/*
 * Forwards to one fixed key of the CounterStore singleton and keeps no copy, so each read gives
 * the store's current count.
 */
#include "Core/PointManager.h"

#include "Core/CounterStore.h"

namespace common {

namespace {
const char* const kPointId = "point";
}

int PointManager::getPoint() { return CounterStore::getInstance()->getItemCount(kPointId); }

void PointManager::setPoint(int n) { CounterStore::getInstance()->setItemCount(kPointId, n < 0 ? 0 : n); }

void PointManager::setAddPoint(int n) { CounterStore::getInstance()->addItemCount(kPointId, n); }

}  // namespace common
