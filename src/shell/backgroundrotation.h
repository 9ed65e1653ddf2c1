#pragma once
#include <QStringList>
#include <functional>

namespace zvt {
// Which background picture the start screen shows, and the next one at each
// rotation tick. Loading is done by the caller's loader; a picture that
// cannot be loaded is skipped. When no picture of the list loads, the
// rotation gives up after one full round instead of looping for ever.
class BackgroundRotation {
public:
    using Loader = std::function<bool(const QString &path)>;

    void setList(const QStringList &paths) { m_list = paths; m_index = 0; m_stopped = false; }
    const QStringList &list() const { return m_list; }
    int index() const { return m_index; }
    bool stopped() const { return m_stopped; }

    // Picks the first picture from a random number in [0, 1) and loads it,
    // going on to the following entries when it cannot be loaded.
    // Returns false when nothing could be shown.
    bool start(double random01, const Loader &load);
    // One rotation step: the next entry, wrapping, skipping what does not load.
    bool advance(const Loader &load);

private:
    bool tryFrom(int first, const Loader &load);
    QStringList m_list;
    int m_index = 0;
    bool m_stopped = false;
};
}
