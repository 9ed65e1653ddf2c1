/*
 * Holds the table of sounds that silence speech, each with its quiet time after it. soundFiles
 * lists the names in table order, and afterMs looks one up by exact name, giving -1 for any other.
 */
#include "speech/precedencesounds.h"

namespace zvt::precedence {
namespace {
const struct {
    const char *file;
    qint64 afterMs;
} kSounds[] = {{"rot.wav", 1500},  {"five.wav", 1500}, {"four.wav", 1500}, {"three.wav", 1500},
               {"two.wav", 1500},  {"one.wav", 1500},  {"start.wav", 300}, {"jubel.wav", 300}};
}

QStringList soundFiles()
{
    QStringList files;
    for (const auto &s : kSounds)
        files << QString::fromLatin1(s.file);
    return files;
}

qint64 afterMs(const QString &file)
{
    for (const auto &s : kSounds)
        if (file == QLatin1String(s.file))
            return s.afterMs;
    return -1;
}
}
