#pragma once
#include <QString>
#include <QVector>

namespace zvt::pointslist {
// Points by place, as a series or an event's heats give them: points[0] for
// the winner.
const QVector<int> &defaultPoints(); // 10, 8, 6, 5, 4, 3
// "10,8,6,5,4,3" <-> points; a text that is not a list of whole numbers of 0
// or more (at most 50) gives empty.
QVector<int> parsePoints(const QString &text);
QString pointsText(const QVector<int> &points);
}
