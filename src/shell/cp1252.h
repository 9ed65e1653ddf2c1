#pragma once
#include <QByteArray>
#include <QString>

// The program's text files (settings, driver list, language texts) are
// Windows-1252 with CR LF, whatever the system's locale, so files move
// between Windows and other systems byte for byte.
namespace zvt {
QString fromCp1252(const QByteArray &bytes);
// Characters that Windows-1252 cannot hold become '?'.
QByteArray toCp1252(const QString &text);
}
