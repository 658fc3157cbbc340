/*
 * Both functions peel off a number's digits from the lowest up, one summing them as a fraction,
 * the other spelling them as text.
 */
#include <Vex/Math.h>

#include <cmath>

namespace Vex {

float VanDerCorput(int n, float base) {
  if (!(base > 1)) VEX_ASSERT_FAILURE("src/engine/Vex/Math", 30, "base > 1");
  float sum = 0;
  float scale = 1;
  while (n != 0) {
    // For n = 6 in base 2 the digits 0, 1, 1 give 0/2 + 1/4 + 1/8 = 0.375.
    scale = scale * base;
    const float digit = std::fmod(static_cast<float>(n), base);
    sum += digit / scale;
    n = static_cast<int>(static_cast<float>(n) / base);
  }
  return sum;
}

std::string DecimalToString(uint n) {
  static const char kDigits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string text;
  while (n != 0) {
    // 62 gives "ab": digit 0 first, then 1.
    text += kDigits[n % 62];
    n /= 62;
  }
  return text;
}

} // namespace Vex
