#include "archivewiring.h"

#include "archive/racearchive.h"
#include "race/racecontrol.h"
#include "race/racesettings.h"
#include "results/recordwatch.h"
#include "shell/clock.h"
#include "shell/datafolder.h"
#include "shell/format.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <cstdio>
#include <memory>

namespace zvt {
namespace {
std::unique_ptr<RaceArchive> g_archive;
std::unique_ptr<RecordWatch> g_records; // marks laps that beat a kept record
bool g_offered = false;
QStringList g_startupMessages; // told before the offer, when no race runs

QString archiveTitle()
{
    return langtext(107, QStringLiteral("RACE ARCHIVE"));
}

void tell(const ArchiveWriter::Problem &p)
{
    const QString file = QDir::toNativeSeparators(g_archive ? g_archive->path() : QString());
    QString text;
    if (p.token != 0)
        text = langtext(108).arg(p.message.toUpper());
    else if (!p.brokenCopy.isEmpty())
        text = langtext(109).arg(QDir::toNativeSeparators(p.brokenCopy));
    else if (p.newerVersion)
        text = langtext(110).arg(file);
    else
        text = langtext(111).arg(file, p.message.toUpper());
    std::fprintf(stderr, "zvt: race archive: %s\n", qPrintable(p.message.isEmpty() ? text : p.message));
    std::fflush(stderr);
    // A race is never stopped by a dialog: the note goes on the race strip.
    if (p.token != 0 || racecontrol().running()) {
        racecontrol().showNotice(text);
        return;
    }
    if (!g_offered)
        g_startupMessages << text;
    else
        showerror(archiveTitle(), text);
}
}

QString cutOffOffer(const CutOffRace &race)
{
    const QDateTime when = QDateTime::fromString(race.startedAt, Qt::ISODate);
    const ClockTexts texts = clockTexts(when, configform().setupdata.intValue(setting::Language));
    const QString started = when.isValid() ? texts.date + QLatin1Char(' ') + texts.clock : race.startedAt;
    const qint64 seconds = qMax<qint64>(0, race.raceMs) / 1000;
    const QString raceTime = QStringLiteral("%1:%2")
                                 .arg(seconds / 60, 2, 10, QLatin1Char('0'))
                                 .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    const int entry = isRaceModeEntry(race.modeEntry) ? race.modeEntry : 3;
    const QString question =
        langtext(104).arg(langtext(raceModeTextNumber(entry)), started, QString::number(race.leaderLaps), raceTime);
    return QStringList{archiveTitle(), question, langtext(105, QStringLiteral("RESUME RACE")),
                       langtext(106, QStringLiteral("DISCARD"))}
        .join(QLatin1Char('\t'));
}

bool prepareResume(qint64 raceId)
{
    if (!g_archive)
        return false;
    QString error;
    const auto point = g_archive->resumePoint(raceId, &error);
    if (!point) {
        showerror(archiveTitle(), error);
        g_archive->discard(raceId);
        return false;
    }
    g_archive->continueRace(raceId);
    racecontrol().setPendingResume(*point);
    return true;
}

void startRaceArchive()
{
    g_offered = false; // a new start: a cut-off race is offered once
    g_startupMessages.clear();
    g_archive = std::make_unique<RaceArchive>(dataPath(QStringLiteral("races.db")), racecontrol().events(),
                                              [] { return clock().nowMs(); });
    QObject::connect(g_archive.get(), &RaceArchive::problem, g_archive.get(), &tell);
    g_records = std::make_unique<RecordWatch>(racecontrol().events(), g_archive->path());
    // Written out and closed while Qt is still there, however the program ends.
    static bool routineAdded = false;
    if (!std::exchange(routineAdded, true))
        qAddPostRoutine(stopRaceArchive);
}

RaceArchive *raceArchive()
{
    return g_archive.get();
}

void stopRaceArchive()
{
    g_records.reset();
    g_archive.reset();
}

bool offerCutOffRace()
{
    if (g_offered || !g_archive)
        return false;
    // What the writer found when it opened the file is told first.
    g_archive->writer().waitIdle();
    QCoreApplication::sendPostedEvents(g_archive.get());
    g_offered = true;
    const QStringList messages = std::exchange(g_startupMessages, {});
    for (const QString &m : messages)
        showerror(archiveTitle(), m);

    // A file this program cannot write (a newer version's) is left alone.
    if (g_archive->writer().state() != archivefile::OpenState::Ready)
        return false;
    const auto race = g_archive->cutOffRace();
    if (!race)
        return false;
    const QStringList offer = cutOffOffer(*race).split(QLatin1Char('\t'));
    if (!askchoice(offer.value(0), offer.value(1), offer.value(2), offer.value(3))) {
        g_archive->discard(race->id);
        return false;
    }
    return prepareResume(race->id);
}
}
