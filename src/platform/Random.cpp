/*
 * Draws from one generator shared by the whole process, taking its mutex around each draw and each
 * reseeding.
 */
#include "platform/Random.h"

#include <QMutex>
#include <QRandomGenerator>

namespace {
struct Source {
    QMutex mutex;
    QRandomGenerator generator = QRandomGenerator::securelySeeded();
};

Source& source()
{
    static Source s;
    return s;
}
}

namespace Random {
int next(int bound)
{
    // Returns before the generator is touched, so such a call uses up no draw and a seeded
    // sequence stays in step.
    if (bound <= 0)
        return 0;
    QMutexLocker lock(&source().mutex);
    return source().generator.bounded(bound);
}

double nextDouble()
{
    QMutexLocker lock(&source().mutex);
    return source().generator.generateDouble();
}

void seed(quint32 value)
{
    QMutexLocker lock(&source().mutex);
    source().generator.seed(value);
}

void reseedFromSystem()
{
    QMutexLocker lock(&source().mutex);
    source().generator = QRandomGenerator::securelySeeded();
}
}
