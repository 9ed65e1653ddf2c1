#pragma once
#include <QString>
#include <QStringList>

namespace zvt {

// The sounds that take precedence over speech: the start light countdown
// (its lights, the voices and the start sound) and the result ceremony's
// cheer. While one plays, and for a while after it, nothing is said; the
// countdown's steps come about a second apart, so their hold bridges the
// gap to the next light.
namespace precedence {
inline const QString cheer = QStringLiteral("jubel.wav");

// The files of the sounds folder that take precedence.
QStringList soundFiles();
// How long speech stays quiet after the file's end; -1 when it is not
// one of them.
qint64 afterMs(const QString &file);
// The hold when the file starts: its length and the time after it.
inline qint64 holdMs(const QString &file, qint64 lengthMs)
{
    const qint64 after = afterMs(file);
    return after < 0 ? 0 : lengthMs + after;
}
}
}
