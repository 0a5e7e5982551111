#pragma once
#include <QtGlobal>

// The program's one source of chance. Seeded from the system unless a test or a batch
// run fixes the seed, which makes every later draw repeatable.
namespace Random {
// 0 <= result < bound; 0 when bound is not positive.
int next(int bound);
// 0 <= result < 1.
double nextDouble();
void seed(quint32 value);
// Back to a seed from the system.
void reseedFromSystem();
}
