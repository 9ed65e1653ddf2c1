#pragma once
// A race session as the program makes it, on one faked CU (port 1) with its
// archive in a folder of its own and a manual clock; closed and opened again
// on the same file as the program is. The test hands the engine each car's
// crossings.
#include "archive/racearchive.h"
#include "culink/cupoll.h"
#include "culink/fakecuport.h"
#include "race/racecontrol.h"
#include "session/racesession.h"
#include "shell/holders.h"
#include "speech/speechengine.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <memory>

namespace zvttest {
class SessionFixture {
public:
    SessionFixture()
    {
        zvt::ConfigForm &cf = zvt::configform();
        cf.cuports = QStringLiteral("1");
        cf.portlist = QStringList{QString(), QStringLiteral("1")};
        cf.MSComm[1] = &port;
        open();
    }
    ~SessionFixture()
    {
        session.reset();
        zvt::configform().MSComm[1] = nullptr;
    }
    SessionFixture(const SessionFixture &) = delete;
    SessionFixture &operator=(const SessionFixture &) = delete;

    // A new session on the archive (the one before ended first); with live
    // timing where asked (not started).
    void open(bool liveTiming = false)
    {
        session.reset();
        zvt::RaceSessionSetup setup;
        setup.archivePath = archivePath();
        setup.recordMarks = false;
        setup.liveTiming = liveTiming;
        session = std::make_unique<zvt::RaceSession>(std::move(setup));
    }
    // The program closed and started again on the same file.
    void reopen()
    {
        session->archive()->writer().waitIdle();
        open();
    }
    QString archivePath() const { return dir.filePath(QStringLiteral("races.db")); }
    zvt::RaceController &race() { return session->race(); }

    // The car's crossing with its lap (0: its first, which starts it), the
    // CU reporting its fuel (-1: no report); the next pass takes it.
    void put(int car, qint64 lapMs, int fuel = -1)
    {
        if (fuel >= 0)
            session->poller().feed().putFuel(1, car, fuel);
        zvt::CuLap lap;
        lap.port = 1;
        lap.car = car;
        lap.lapMs = lapMs;
        session->poller().feed().putLap(lap);
        race().processlaps();
    }

    TempAppData appdata;
    ScopedManualClock clock;
    RecordingSound sound;
    FakeCuPort port;
    QTemporaryDir dir;
    std::unique_ptr<zvt::RaceSession> session;
};
}
