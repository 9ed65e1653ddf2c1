/*
 * Connects a race session's archive to the screens. Writer problems are worded in the user's
 * language and shown as a race-strip notice, held for the start-up offer, or shown as an error
 * dialog. offerCutOffRace runs once per wiring: it shows the held messages, then asks whether to
 * resume the newest cut-off race. Resuming loads the race's records into the race control and
 * tells the recorder which race it continues. Declining, or failing to read the records, marks the
 * race "interrupted".
 */
#include "archivewiring.h"
#include "programsession.h"

#include "archive/racearchive.h"
#include "race/racecontrol.h"
#include "race/racesettings.h"
#include "results/resultsdb.h"
#include "session/racesession.h"
#include "shell/format.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <cstdio>
#include <utility>

namespace zvt {
namespace {
// While g_offered is false, messages without a running race are held; once it is true, they go to
// a dialog.
bool g_offered = false;
QStringList g_startupMessages; // told before the offer, when no race runs

QString archiveTitle()
{
    return langtext(107, QStringLiteral("RACE ARCHIVE"));
}

RaceArchive *archive()
{
    return raceSession() ? raceSession()->archive() : nullptr;
}

void tell(const ArchiveWriter::Problem &p)
{
    RaceSession *session = raceSession();
    if (!session)
        return;
    const QString file = QDir::toNativeSeparators(archive() ? archive()->path() : QString());
    QString text;
    // The checks run in this order: a race's write, a repair copy, a broken copy with what was
    // missing, a broken copy alone, a newer version, and any other failure, which is worded with
    // the file's name.
    if (p.token != 0)
        text = langtext(108).arg(p.message.toUpper());
    else if (!p.repairCopy.isEmpty())
        text = langtext(313).arg(p.missing.toUpper(), QDir::toNativeSeparators(p.repairCopy));
    else if (!p.brokenCopy.isEmpty() && !p.missing.isEmpty())
        text = langtext(314).arg(p.missing.toUpper(), QDir::toNativeSeparators(p.brokenCopy));
    else if (!p.brokenCopy.isEmpty())
        text = langtext(109).arg(QDir::toNativeSeparators(p.brokenCopy));
    else if (p.newerVersion)
        text = langtext(110).arg(file);
    else
        text = langtext(111).arg(file, p.message.toUpper());
    // stderr gets the writer's own message, or the worded text when the writer gave none.
    std::fprintf(stderr, "zvt: race archive: %s\n", qPrintable(p.message.isEmpty() ? text : p.message));
    std::fflush(stderr);
    // A race is never stopped by a dialog: the note goes on the race strip,
    // whenever the writer finds it (its start, its middle, its end).
    if (p.token != 0 || session->race().running()) {
        session->race().showNotice(text);
        return;
    }
    // Before the offer the text is held, so it is shown with the start-up messages instead of in a
    // dialog of its own.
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
    // A negative time counts as 0. 754321 ms gives 754 s and "12:34". Width 2 is only a minimum,
    // so 6000 s shows "100:00".
    const qint64 seconds = qMax<qint64>(0, race.raceMs) / 1000;
    const QString raceTime = QStringLiteral("%1:%2")
                                 .arg(seconds / 60, 2, 10, QLatin1Char('0'))
                                 .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    // A mode entry that is not a race mode is shown as entry 3.
    const int entry = isRaceModeEntry(race.modeEntry) ? race.modeEntry : 3;
    const QString question =
        langtext(104).arg(langtext(raceModeTextNumber(entry)), started, QString::number(race.leaderLaps), raceTime);
    // The four parts are joined by tabs, which offerCutOffRace splits back apart.
    return QStringList{archiveTitle(), question, langtext(105, QStringLiteral("RESUME RACE")),
                       langtext(106, QStringLiteral("DISCARD"))}
        .join(QLatin1Char('\t'));
}

bool prepareResume(qint64 raceId)
{
    RaceArchive *kept = archive();
    if (!kept)
        return false;
    QString error;
    const auto point = kept->resumePoint(raceId, &error);
    if (!point) {
        showerror(archiveTitle(), error);
        // A race whose records cannot be read is set to "interrupted" after the error is shown.
        kept->discard(raceId);
        return false;
    }
    // The recorder learns the race id before the race control gets the resume point, so the resume
    // that follows adopts that race.
    kept->continueRace(raceId);
    raceSession()->race().setPendingResume(*point);
    return true;
}

void wireRaceArchive(RaceSession &session)
{
    g_offered = false; // a new start: a cut-off race is offered once
    g_startupMessages.clear();
    if (RaceArchive *kept = session.archive())
        QObject::connect(kept, &RaceArchive::problem, kept, &tell);
    // The error count looks up archive() at each call, so it gives 0 once the session has no
    // archive.
    archiveWriteErrors() = [] { return archive() ? archive()->writeErrors() : 0; };
}

void unwireRaceArchive()
{
    g_startupMessages.clear();
    archiveWriteErrors() = {};
}

bool offerCutOffRace()
{
    RaceArchive *kept = archive();
    if (g_offered || !kept)
        return false;
    // What the writer found when it opened the file is told first.
    kept->writer().waitIdle();
    // This delivers the problem() calls still queued for the archive. tell holds them while
    // g_offered is still false, so they are shown here, before the question.
    QCoreApplication::sendPostedEvents(kept);
    // From here on, problems outside a race go straight to dialogs.
    g_offered = true;
    const QStringList messages = std::exchange(g_startupMessages, {});
    for (const QString &m : messages)
        showerror(archiveTitle(), m);

    // A file this program cannot write (a newer version's) is left alone.
    if (kept->writer().state() != archivefile::OpenState::Ready)
        return false;
    const auto race = kept->cutOffRace();
    if (!race)
        return false;
    const QStringList offer = cutOffOffer(*race).split(QLatin1Char('\t'));
    if (!askchoice(offer.value(0), offer.value(1), offer.value(2), offer.value(3))) {
        // Declining marks the race "interrupted".
        kept->discard(race->id);
        return false;
    }
    return prepareResume(race->id);
}
}
