#pragma once
#include <QString>
#include <QStringList>

namespace zvt {
struct TextReadResult {
    bool ok = false;          // false: the file is missing or cannot be read
    QString error;            // the system's reason when !ok
    QStringList lines;        // without their line ends
};

// Reads a Windows-1252 text file line by line. Lines may end in CR LF or LF;
// a last line without a line end counts. maxLines < 0 reads every line.
TextReadResult readTextLines(const QString &path, int maxLines = -1);

// Writes the lines, each followed by CR LF, in Windows-1252. The file is
// replaced only once everything is written, so a crash or a full disk
// leaves the previous file whole. Returns false (with the reason) on failure.
bool writeTextLines(const QString &path, const QStringList &lines, QString *error = nullptr);
}
