/*
 * Converts between a slot line and its four fields. parse splits at TAB, format joins after
 * dropping TAB, CR and LF from each field, and capDriverLine bounds every field's length.
 */
#include "drivers/driverrecord.h"

#include <QStringList>

namespace zvt {

DriverRecord DriverRecord::parse(const QString &line)
{
    const QStringList f = line.split(QLatin1Char('\t'));
    DriverRecord r;
    r.name = f.value(0);
    r.car = f.value(1);
    r.controller = f.value(2);
    r.flag = f.value(3);
    return r;
}

QString capDriverLine(const QString &line)
{
    // Four full fields and their three TABs: shorter lines need no look.
    if (line.size() <= 4 * maxDriverFieldLength + 3)
        return line;
    QStringList f = line.split(QLatin1Char('\t')).mid(0, 4);
    for (QString &field : f)
        field.truncate(maxDriverFieldLength);
    return f.join(QLatin1Char('\t'));
}

QString cleanDriverField(const QString &text)
{
    QString out = text;
    out.remove(QLatin1Char('\t'));
    out.remove(QLatin1Char('\r'));
    out.remove(QLatin1Char('\n'));
    return out;
}

QString DriverRecord::format() const
{
    const QChar tab = QLatin1Char('\t');
    return cleanDriverField(name) + tab + cleanDriverField(car) + tab
        + cleanDriverField(controller) + tab + cleanDriverField(flag);
}

QString emptyRecordLine()
{
    return QStringLiteral("\t\t\t");
}
}
