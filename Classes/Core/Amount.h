// Amounts of love and every fraction are kept in the save data as decimal
// text, because they outgrow the store's 32-bit ints. These helpers are the
// only way the game turns such texts into numbers and back:
//
//   readInteger   the integer prefix, as atoll does ("1234.500000" -> 1234),
//                 but saturating at the 64-bit limits instead of overflowing.
//   readNumber    the whole number, as strtod does ("1234.500000" -> 1234.5);
//                 "nan", "inf" and anything that overflows to infinity read 0.
//   fromInt64     plain decimal ("0", "123", "-7").
//   fromDouble    "%.6f" ("0.000000", "1234.500000"); never "nan" or "inf":
//                 nan is written as 0 and an infinity as the largest finite
//                 double of its sign, so a reader always gets a finite value.
//
// Every reader accepts every form a writer produces; the empty text and text
// without a leading number read 0 through both readers.
//
// The store shortcuts read and write one key of engine::UserDefault; the
// setters do not flush, callers flush after their batch.
#pragma once

#include <cstdint>
#include <string>

namespace amount {

int64_t readInteger(const std::string& text);
double readNumber(const std::string& text);

std::string fromInt64(int64_t value);
std::string fromDouble(double value);

// The production rate per second as every reader of "fecundity" uses it:
// a damaged negative rate reads 0, as unreadable text does, so a damaged
// save produces nothing instead of draining the amounts.
double readRate(const std::string& text);

// Store shortcuts; a missing key reads as `def` ("0" unless given).
int64_t getInteger(const std::string& key, const std::string& def = "0");
double getNumber(const std::string& key, const std::string& def = "0");
void setInteger(const std::string& key, int64_t value);
void setNumber(const std::string& key, double value);
// The stored "fecundity" through readRate.
double getRate();

}  // namespace amount
