/*
 * Keeps the stack of current generators and implements LCG, whose draws are its whole 32-bit
 * state. The stack holds bare pointers, so pop a generator before deleting it.
 */
#include <Vex/LCG.h>
#include <Vex/RandomGenerator.h>
#include <Vex/Stack.h>

#include <cstring>

namespace Vex {

namespace {

Stack<RandomGenerator*>& GeneratorStack() {
  static Stack<RandomGenerator*> stack;
  return stack;
}

} // namespace

RandomGenerator::~RandomGenerator() {}

void RandomGenerator::Push() { GeneratorStack().Push(this); }

void RandomGenerator::Pop() { GeneratorStack().Pop(); }

RandomGenerator* RandomGenerator::GetCurrent() {
  Stack<RandomGenerator*>& stack = GeneratorStack();
  return stack.Empty() ? nullptr : stack.Top();
}

LCG::LCG(uint seed) : state(seed) {
  // Discards the first five states; the qualified name calls this class's Next without virtual
  // dispatch.
  for (int i = 0; i < 5; ++i) LCG::Next();
}

uint LCG::Next() {
  state = state * 214013u + 2531011u;
  return state;
}

RandomGenerator* CreateLCG(int seed) { return new LCG(static_cast<uint>(seed)); }

RandomGenerator* CreateLCG(float seed) {
  uint bits;
  static_assert(sizeof(bits) == sizeof(seed), "float is 32 bits");
  // Copies the bits rather than the value: converting would turn 0.25 and 0.75 both into 0.
  std::memcpy(&bits, &seed, sizeof(bits));
  return new LCG(bits);
}

} // namespace Vex
