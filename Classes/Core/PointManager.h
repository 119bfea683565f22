// The player's point balance: the counter "point" of CounterStore. Static
// operations only; the balance is a 32-bit int that never goes below 0
// through setPoint and saturates instead of overflowing through setAddPoint.
#pragma once

namespace common {

class PointManager {
public:
    static int getPoint();
    // Sets the balance; a negative n stores 0. Flushes.
    static void setPoint(int n);
    // Adds n (saturating at the int limits). Flushes.
    static void setAddPoint(int n);

    PointManager() = delete;
};

}  // namespace common
