/*
 * Gives the default points table and turns points lists into comma-separated text and back.
 */
#include "results/pointslist.h"

#include <QStringList>

namespace zvt::pointslist {
const QVector<int> &defaultPoints()
{
    static const QVector<int> points{10, 8, 6, 5, 4, 3};
    return points;
}

QVector<int> parsePoints(const QString &text)
{
    QVector<int> points;
    const QStringList parts = text.split(QLatin1Char(','));
    // More than 50 parts gives empty.
    if (parts.size() > 50)
        return {};
    for (const QString &p : parts) {
        bool ok = false;
        const int v = p.trimmed().toInt(&ok);
        // Any bad part empties the whole list: "10,,8" fails on the empty middle part, and "10,-1"
        // on the negative one.
        if (!ok || v < 0)
            return {};
        points.append(v);
    }
    return points;
}

QString pointsText(const QVector<int> &points)
{
    QStringList parts;
    for (int p : points)
        parts << QString::number(p);
    return parts.join(QLatin1Char(','));
}
}
