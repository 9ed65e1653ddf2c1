/*
 * Reads and writes lists of lines in Windows-1252. Reading splits the raw bytes itself so that
 * both CR LF and LF end a line. Writing goes through QSaveFile, so the target is replaced only on
 * a successful commit.
 */
#include "shell/textfile.h"
#include "shell/cp1252.h"

#include <QFile>
#include <QSaveFile>

namespace zvt {

TextReadResult readTextLines(const QString &path, int maxLines)
{
    TextReadResult r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        r.error = f.errorString();
        return r;
    }
    const QByteArray all = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        r.error = f.errorString();
        return r;
    }
    r.ok = true;
    qsizetype start = 0;
    // Bytes "a\r\nb" give "a" and "b". Bytes "a\n" give only "a", because the loop ends when start
    // reaches the size, so a final line end adds no empty line. An empty file gives ok with no
    // lines.
    while (start < all.size()) {
        if (maxLines >= 0 && r.lines.size() >= maxLines)
            break;
        qsizetype nl = all.indexOf('\n', start);
        qsizetype end = nl < 0 ? all.size() : nl;
        qsizetype textEnd = end;
        // Only a CR directly before the line end is dropped. A lone CR elsewhere stays in the
        // text.
        if (textEnd > start && all.at(textEnd - 1) == '\r')
            --textEnd;
        r.lines.append(fromCp1252(all.mid(start, textEnd - start)));
        if (nl < 0)
            break;
        start = nl + 1;
    }
    return r;
}

bool writeTextLines(const QString &path, const QStringList &lines, QString *error)
{
    QSaveFile f(path);
    // Unbuffered: a buffered QSaveFile can miss a short write (a full disk)
    // at commit and replace the old file with a truncated one.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QByteArray data;
    for (const QString &line : lines) {
        data.append(toCp1252(line));
        data.append("\r\n");
    }
    // On a short write or a failed commit, cancelWriting discards the temporary file and the old
    // file stays as it was.
    if (f.write(data) != data.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    return true;
}
}
