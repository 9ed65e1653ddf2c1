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
