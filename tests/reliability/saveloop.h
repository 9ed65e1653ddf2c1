#pragma once
// The two contents the save helper switches between, shared with the test
// that checks the files it leaves behind.
#include <QByteArray>
#include <QStringList>

namespace zvttest {
enum class SaveLoopFile { Setup, Drivers };

inline QStringList saveLoopLines(SaveLoopFile file, bool second)
{
    QStringList lines;
    if (file == SaveLoopFile::Setup) {
        lines = second ? QStringList{"7", "120", "2,95", "5,10", "2", "1", "1", "45", "", "X", "1", "2", "0", "C:\\Rennen\\Export", "0", "8181", "192.168.1.20", "1", "German+Anna", "-3", "70", "10101", "2", "1", "11", "SG", "220", "0", "hall.local:1884", "SRC", "TRACK 2", "track2", "0"}
                       : QStringList{"5", "50", "3,20", "4,80", "1", "0", "0", "30", "X", "X", "2", "1", "1", "", "", "8080", "0.0.0.0", "0", "", "0", "100", "1111", "0", "0", "00", "", "150", "1", "", "CLUB", "TRACK1", "", "1"};
        return lines;
    }
    // 24 slots with long fields, so a save takes several writes' worth of bytes.
    for (int slot = 0; slot < 24; ++slot) {
        const QString tag = second ? QStringLiteral("SECOND") : QStringLiteral("FIRST");
        lines << QStringLiteral("%1 DRIVER %2 %3\t%1 CAR %2 %3\t%4\tflag%2.gif")
                     .arg(tag)
                     .arg(slot)
                     .arg(QString(200, QChar(u'\u00e9')))
                     .arg(slot % 6 + 1);
    }
    return lines;
}

// The file's bytes as the program writes them: Windows-1252, CR LF.
inline QByteArray saveLoopBytes(SaveLoopFile file, bool second)
{
    QByteArray out;
    for (const QString &line : saveLoopLines(file, second))
        out += line.toLatin1() + "\r\n";
    return out;
}
}
