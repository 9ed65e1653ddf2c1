#pragma once
#include <QRandomGenerator>

#include <utility>

namespace zvt::eventrandom {
// Fisher-Yates with the generator's own bounded draws: the same order from
// the same seed with any standard library.
template <typename Container>
void shuffle(Container &c, QRandomGenerator &rng)
{
    for (int i = int(c.size()) - 1; i > 0; --i) {
        const int j = int(rng.bounded(quint32(i + 1)));
        using std::swap;
        swap(c[i], c[j]);
    }
}
}
