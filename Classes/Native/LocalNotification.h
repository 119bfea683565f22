// Local notifications booked on the Java side: a message shown `seconds`
// from now under an id; booking an id again replaces it.
#pragma once

#include <string>

class LocalNotification {
public:
    static void show(const std::string& message, int seconds, int id);
    static void cancel(int id);
};
