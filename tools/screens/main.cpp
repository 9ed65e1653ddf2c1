// zvt-screens: the screen tour. Starts the program in try-it mode (its own
// data folder, the simulated CU) on the current display, opens every screen
// in a defined state in German, English and Spanish, saves what the X server
// shows as a PNG per screen, and checks every control on it (drawn as Qt
// drew it, caption fits its box, text contrast at least 4.5 : 1).
//
//   zvt-screens --out DIR [--lang de,en,es] [--only NAME[,NAME...]] [--no-check]
//
// Exit status 0 when every check passed, 1 when some did (each is printed
// with the screen, the language and the control), 2 when the tour could not
// run. Meant for the xcb platform (Xvfb 1024 x 768); on another platform the
// pictures are Qt's own rendering and the comparison proves nothing.
#include "app.h"
#include "archivewiring.h"
#include "programsession.h"
#include "session/racesession.h"
#include "checks.h"

#include "archive/racearchive.h"
#include "culink/cupoll.h"
#include "direction/racedirectorscreen.h"
#include "culink/simulatedport.h"
#include "culink/startlightcu.h"
#include "drivers/driverlist.h"
#include "online/statusline.h"
#include "race/racecontrol.h"
#include "racescreens/racesetuppanel.h"
#include "racescreens/resultceremony.h"
#include "racescreens/raceboard.h"
#include "racescreens/placeboardview.h"
#include "racescreens/boardrowview.h"
#include "results/raceresultscreen.h"
#include "results/resultsdb.h"
#include "shell/speechhooks.h"
#include "shell/livetiminghooks.h"
#include "shell/settings.h"
#include "results/resultsscreen.h"
#include "results/series.h"
#include "results/seriesscreen.h"
#include "eventday/eventday.h"
#include "eventscreens/eventboardscreen.h"
#include "eventscreens/eventsetupscreen.h"
#include "eventscreens/pooldriverscreen.h"
#include "config/clubsetup.h"
#include "shell/clubnetworkhooks.h"
#include "shell/secretstore.h"
#include "eventscreens/teamboardscreen.h"
#include "racescreens/racecontrolscreen.h"
#include "teams/teamrace.h"
#include "shell/controls.h"
#include "shell/holders.h"
#include "shell/keyboard.h"
#include "shell/language.h"
#include "shell/screen.h"
#include "shell/screenmanager.h"
#include "shell/settings.h"
#include "shell/startscreen.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <functional>

using namespace zvt;

namespace {
struct Stop {
    QString name;
    std::function<void()> enter;       // brings the program into the state
    std::function<bool()> ready;       // the state is reached
    int settleMs = 400;                // then this long for fades and redraws
};

Screen *live(const QString &name)
{
    Screen *s = screens().find(name);
    return (s && !s->isClosing() && s->isVisible()) ? s : nullptr;
}

bool shown(const QString &name)
{
    Screen *s = live(name);
    return s && s->drawnLive() && !s->fading();
}

void click(QWidget *w)
{
    if (w)
        QMetaObject::invokeMethod(w, "clicked");
}

// Every screen closed but the status line; a running race is ended first.
void closeAll()
{
    RaceController &rc = racecontrol();
    if (rc.activities() != 0 || cupoller().holding())
        rc.racecommand(8); // ABORT
    cupoller().abandonHold();
    // An event of the event stops ends with them: the races after them
    // run on the driver list again.
    if (EventDay *day = eventDay())
        day->close();
    // And the club link of its stop.
    if (configform().setupdata[setting::ClubOff] == QLatin1String("0")) {
        configform().setupdata[setting::ClubOff] = QStringLiteral("1");
        if (clubNetworkHooks().applySettings)
            clubNetworkHooks().applySettings();
    }
    // So do the teams of the team race's stops.
    if (TeamRace *teams = teamRace(); teams && teams->hasTeams()) {
        teams->clearTeams();
        rc.setHeatGrid(std::nullopt);
    }
    // The driver entry is left the way a person leaves it.
    if (Screen *entry = live(QStringLiteral("fahrereingabe")))
        click(entry->findChild<GradientButton *>(QStringLiteral("command1_0"))); // CANCEL
    for (const QString &name : screens().liveNames())
        if (name != QLatin1String("statuszeile"))
            if (Screen *s = screens().find(name))
                s->closeScreen();
}

// The program's race archive: its race session's.
RaceArchive *archive()
{
    return raceSession() ? raceSession()->archive() : nullptr;
}

// closeAll(), and what it ended (a race, an event) in the archive before the
// next stop reads it.
void closeAllKept()
{
    closeAll();
    if (RaceArchive *a = archive())
        a->writer().waitIdle();
}

void openAlone(const QString &name)
{
    closeAll();
    screens().show(name);
}

QString languageCode(int setting)
{
    return setting == 1 ? QStringLiteral("de") : setting == 3 ? QStringLiteral("es") : QStringLiteral("en");
}

// Opens the race board afresh and, once its setup panel is up, starts the
// panel's entry (1 TRAINING, 3 SINGLE RACE) as a person would: knock-out
// on or off, the panel's laps set first where given.
void startFromPanel(int entry, bool knockout, const QString &laps = QString(), bool byPlace = false)
{
    closeAll();
    configform().setupdata[9] = knockout ? QStringLiteral("X") : QString();
    configform().setupdata[setting::BoardLayout] = byPlace ? QStringLiteral("1") : QStringLiteral("0");
    screens().show(QStringLiteral("RBS"));
    QTimer::singleShot(1500, [entry, laps] {
        if (auto *p = qobject_cast<RaceSetupPanel *>(live(QStringLiteral("RBS_STATUS")))) {
            if (!laps.isEmpty())
                p->lapsBox()->setText(laps);
            click(p->menuEntry(entry));
        }
    });
}

QVector<Stop> stopsFor()
{
    QVector<Stop> stops;
    auto simple = [&stops](const QString &file, const QString &screen) {
        stops.append({file, [screen] { openAlone(screen); }, [screen] { return shown(screen); }});
    };
    simple(QStringLiteral("main-menu"), QStringLiteral("menue"));
    simple(QStringLiteral("race-setup-menu"), QStringLiteral("racesetup"));
    simple(QStringLiteral("tech-menu"), QStringLiteral("setupmenue"));
    simple(QStringLiteral("driver-menu"), QStringLiteral("drivermenue"));
    // A club evening's third group (slots 12 to 16, one place free), turned
    // to by the bar's arrow as a person does it.
    stops.append({QStringLiteral("driver-menu-group-3"),
                  [] {
                      closeAll();
                      const QStringList third{
                          QStringLiteral("Sofia Lindqvist\tVolvo 240 Turbo\t1\tsweden.png"),
                          QStringLiteral("Tom\u00e1\u0161 Hor\u00e1k\tSkoda 130 RS\t2\tczech_republic.png"),
                          QStringLiteral("Aoife Byrne\tLotus Eleven\t3\tireland.png"),
                          QStringLiteral("Kenji Mori\tToyota 2000GT\t4\tjapan.png"),
                          QStringLiteral("In\u00eas Duarte\tPorsche 911 RSR\t5\tportugal.png")};
                      for (int n = 0; n < third.size(); ++n)
                          if (driverSlot(12 + n).trimmed().isEmpty())
                              setDriverSlot(12 + n, third.at(n));
                      if (Screen *m = screens().show(QStringLiteral("drivermenue")))
                          for (int turn = 0; turn < 2; ++turn)
                              click(m->findChild<GradientButton *>(QStringLiteral("groupNext")));
                  },
                  [] {
                      Screen *m = live(QStringLiteral("drivermenue"));
                      auto *bar = m ? m->findChild<GradientButton *>(QStringLiteral("roLabel2")) : nullptr;
                      return shown(QStringLiteral("drivermenue")) && bar
                             && bar->caption() == QLatin1String("DRIVER GROUP 3");
                  }});
    stops.append({QStringLiteral("driver-entry"),
                  [] {
                      openAlone(QStringLiteral("drivermenue"));
                      QTimer::singleShot(900, [] {
                          if (Screen *m = live(QStringLiteral("drivermenue")))
                              click(m->findChild<GradientButton *>(QStringLiteral("roLabel1_0")));
                      });
                  },
                  [] { return shown(QStringLiteral("fahrereingabe")); }});
    stops.append({QStringLiteral("driver-entry-keyboard"),
                  [] {
                      if (Screen *e = live(QStringLiteral("fahrereingabe")))
                          click(e->findChild<GradientButton *>(QStringLiteral("command1_3")));
                  },
                  [] { return shown(QStringLiteral("fahrereingabe")); }, 900});
    // The keyboard's layer of accented letters, as a finger opens it.
    stops.append({QStringLiteral("driver-entry-accents"),
                  [] {
                      if (Screen *e = live(QStringLiteral("fahrereingabe")))
                          if (auto *k = e->findChild<OnScreenKeyboard *>(QStringLiteral("keybframe")))
                              k->press(OnScreenKeyboard::keyACC);
                  },
                  [] {
                      Screen *e = live(QStringLiteral("fahrereingabe"));
                      auto *k = e ? e->findChild<OnScreenKeyboard *>(QStringLiteral("keybframe")) : nullptr;
                      return shown(QStringLiteral("fahrereingabe")) && k && k->accentLayer();
                  }});
    for (int v = 1; v <= 3; ++v)
        simple(QStringLiteral("race-options-%1").arg(v), QStringLiteral("raceoptions%1").arg(v));
    // Once the speech engine has told whether it can speak.
    stops.append({QStringLiteral("sound-setup"), [] { openAlone(QStringLiteral("soundsetup")); }, [] {
                      return shown(QStringLiteral("soundsetup"))
                             && (!speechHooks().status || speechHooks().status().state != SpeechStatus::State::Starting);
                  }});
    simple(QStringLiteral("graphic-setup"), QStringLiteral("grafiksetup"));
    simple(QStringLiteral("live-setup"), QStringLiteral("livesetup"));
    simple(QStringLiteral("cu-setup"), QStringLiteral("cusetup"));
    stops.append({QStringLiteral("cu-setup-searched"),
                  [] {
                      if (Screen *s = live(QStringLiteral("cusetup")))
                          click(s->findChild<GradientButton *>(QStringLiteral("command1")));
                  },
                  [] { return shown(QStringLiteral("cusetup")) && !live(QStringLiteral("suchecu")); }, 1500});
    simple(QStringLiteral("language"), QStringLiteral("sprachauswahl"));
    stops.append({QStringLiteral("message"),
                  [] {
                      closeAll();
                      tempform().temp21.caption = QStringLiteral("SETUP.DAT\tTHE SETTINGS COULD NOT BE SAVED TO ")
                          + QDir::toNativeSeparators(settingsPath());
                      screens().show(QStringLiteral("infoshow"));
                  },
                  [] { return shown(QStringLiteral("infoshow")); }});
    stops.append({QStringLiteral("question"),
                  [] {
                      closeAll();
                      tempform().temp21.caption = QStringLiteral("ZVT\t") + langtext(98);
                      screens().show(QStringLiteral("askshow"));
                  },
                  [] { return shown(QStringLiteral("askshow")); }});
    stops.append({QStringLiteral("update"),
                  [] {
                      closeAll();
                      tempform().tempupdate.caption = QStringLiteral("NEU");
                      screens().show(QStringLiteral("updateform"));
                  },
                  [] { return shown(QStringLiteral("updateform")); }});
    stops.append({QStringLiteral("race-setup-panel"),
                  [] {
                      closeAll();
                      configform().setupdata[9].clear(); // no knock-out
                      screens().show(QStringLiteral("RBS"));
                  },
                  [] { return shown(QStringLiteral("RBS_STATUS")); }});
    stops.append({QStringLiteral("race-board"),
                  [] {
                      if (auto *p = qobject_cast<RaceSetupPanel *>(live(QStringLiteral("RBS_STATUS"))))
                          click(p->menuEntry(1)); // TRAINING
                  },
                  [] { return shown(QStringLiteral("racing")) && racecontrol().engine().row(1).laps >= 2; }, 300});
    // A race cut off (the program closed on it) and offered at the next
    // start, then resumed: the board as it was, the race going on.
    stops.append({QStringLiteral("resume-offer"),
                  [] { startFromPanel(3, false); },
                  [] {
                      if (live(QStringLiteral("askshow")))
                          return shown(QStringLiteral("askshow"));
                      if (!shown(QStringLiteral("racing")) || racecontrol().engine().row(1).laps < 2)
                          return false;
                      racecontrol().cutOff();
                      closeAll();
                      const auto race = archive() ? archive()->cutOffRace() : std::nullopt;
                      if (race) {
                          tempform().temp21.caption = cutOffOffer(*race);
                          screens().show(QStringLiteral("askshow"));
                      }
                      return false;
                  },
                  600});
    stops.append({QStringLiteral("race-board-resumed"),
                  [] {
                      closeAll();
                      const auto race = archive() ? archive()->cutOffRace() : std::nullopt;
                      if (race && prepareResume(race->id))
                          screens().show(QStringLiteral("RBS"));
                  },
                  [] {
                      return shown(QStringLiteral("racing")) && racecontrol().running()
                             && racecontrol().engine().row(1).laps >= 3;
                  },
                  300});
    stops.append({QStringLiteral("race-board-knockout"),
                  [] { startFromPanel(3, true); },
                  [] { return shown(QStringLiteral("racing")) && racecontrol().engine().row(1).laps >= 1; }, 1200});
    // The board laid out by place, read from a few metres: a race under
    // way, then paused from the control strip.
    stops.append({QStringLiteral("race-board-by-place"),
                  [] { startFromPanel(3, false, QStringLiteral("20"), true); },
                  [] {
                      // Taken between two overtakes, not while a car slides.
                      auto *board = qobject_cast<RaceBoard *>(live(QStringLiteral("RBS")));
                      return board && shown(QStringLiteral("racing")) && racecontrol().engine().row(1).laps >= 3
                             && !board->placeView()->sliding();
                  },
                  300});
    stops.append({QStringLiteral("race-board-by-place-paused"),
                  [] {
                      if (racecontrol().running())
                          racecontrol().racecommand(5); // PAUSE
                  },
                  [] {
                      auto *board = qobject_cast<RaceBoard *>(live(QStringLiteral("RBS")));
                      return board && shown(QStringLiteral("racing")) && board->standMark()->isVisible();
                  },
                  600});
    // The race director over a race under way: a jump start penalised, a
    // warning, a lap struck; then the board with their marks.
    stops.append({QStringLiteral("race-director"),
                  [] { startFromPanel(3, false, QStringLiteral("50")); },
                  [] {
                      RaceController &race = racecontrol();
                      if (!shown(QStringLiteral("racing")) || race.engine().row(3).laps < 4)
                          return false;
                      if (race.engine().decisions().isEmpty()) {
                          Decision jump;
                          jump.kind = Decision::Kind::TimePenalty;
                          jump.row = 1;
                          jump.ms = 10000;
                          jump.reason = QStringLiteral("jump start");
                          race.decide(jump);
                          Decision warning;
                          warning.kind = Decision::Kind::Warning;
                          warning.row = 2;
                          warning.reason = QStringLiteral("contact");
                          race.decide(warning);
                          Decision strike;
                          strike.kind = Decision::Kind::StrikeLap;
                          strike.row = 3;
                          strike.lap = 2;
                          strike.reason = QStringLiteral("phantom lap");
                          race.decide(strike);
                          screens().show(QStringLiteral("racedirector"));
                          return false;
                      }
                      return shown(QStringLiteral("racedirector"));
                  },
                  600});
    // Typing a reason on a touch screen: the keyboard over the lists.
    stops.append({QStringLiteral("race-director-keyboard"),
                  [] {
                      if (Screen *d = live(QStringLiteral("racedirector")))
                          click(d->findChild<GradientButton *>(QStringLiteral("keyboardButton")));
                  },
                  [] {
                      auto *d = qobject_cast<RaceDirectorScreen *>(live(QStringLiteral("racedirector")));
                      return d && shown(QStringLiteral("racedirector")) && d->keyboard() && d->keyboard()->isVisible();
                  },
                  300});
    stops.append({QStringLiteral("race-board-penalties"),
                  [] {
                      if (Screen *d = live(QStringLiteral("racedirector")))
                          d->closeScreen();
                  },
                  [] { return shown(QStringLiteral("racing")) && !live(QStringLiteral("racedirector")); }, 300});
    stops.append({QStringLiteral("result-ceremony"),
                  [] { startFromPanel(3, false, QStringLiteral("2")); }, // two laps
                  [] { return shown(QStringLiteral("siegerehrung")); }, 1500});
    // The races the tour ran, in the results: the list and the newest race.
    stops.append({QStringLiteral("results"),
                  [] {
                      closeAll();
                      screens().show(QStringLiteral("results"));
                  },
                  [] { return shown(QStringLiteral("results")); }});
    stops.append({QStringLiteral("race-result"),
                  [] {
                      auto *list = qobject_cast<ResultsScreen *>(live(QStringLiteral("results")));
                      if (list && list->raceCount() > 0) {
                          list->openRow(0);
                      } else {
                          closeAll();
                          screens().show(QStringLiteral("raceresult"));
                      }
                  },
                  [] { return shown(QStringLiteral("raceresult")); }});
    // The race director after the race: a time penalty given from the
    // results, the race's standings written anew.
    stops.append({QStringLiteral("past-race-director"),
                  [] {
                      {
                          ResultsDb db(true);
                          Decision d;
                          d.kind = Decision::Kind::TimePenalty;
                          d.row = 1;
                          d.ms = 5000;
                          d.reason = QStringLiteral("contact");
                          if (db.isOpen())
                              raceresults::decide(db.db(), chosenRace(), d);
                      }
                      if (auto *r = qobject_cast<RaceResultScreen *>(live(QStringLiteral("raceresult"))))
                          r->openDirector();
                  },
                  [] { return shown(QStringLiteral("pastracedirector")); }});
    // A series over the tour's races, with its table.
    stops.append({QStringLiteral("series"),
                  [] {
                      closeAll();
                      {
                          ResultsDb db(true);
                          if (db.isOpen() && series::list(db.db()).isEmpty()) {
                              const qint64 id = series::create(db.db(), QStringLiteral("CLUB CUP"),
                                                               series::defaultPoints(), true, nullptr);
                              for (const RaceSummary &race : raceresults::list(db.db()))
                                  series::addRace(db.db(), id, race.id, nullptr);
                          }
                      }
                      screens().show(QStringLiteral("series"));
                  },
                  [] { return shown(QStringLiteral("series")); }});
    // RACES of the series: the results list choosing the series' races.
    stops.append({QStringLiteral("series-races"),
                  [] {
                      if (auto *s = qobject_cast<SeriesScreen *>(live(QStringLiteral("series"))))
                          s->pickRaces();
                  },
                  [] {
                      auto *list = qobject_cast<ResultsScreen *>(live(QStringLiteral("results")));
                      return list && list->choosingFor() != 0 && shown(QStringLiteral("results"));
                  }});
    // The event setup with every driver of the list picked (the third
    // group's too), then the event planned from it: its schedule and, before
    // any heat, its standings.
    stops.append({QStringLiteral("event-setup"),
                  [] {
                      openAlone(QStringLiteral("eventsetup"));
                      QTimer::singleShot(800, [] {
                          if (auto *s = qobject_cast<EventSetupScreen *>(live(QStringLiteral("eventsetup"))))
                              s->pickAll(true);
                      });
                  },
                  [] {
                      auto *s = qobject_cast<EventSetupScreen *>(live(QStringLiteral("eventsetup")));
                      return s && shown(QStringLiteral("eventsetup")) && s->pickedCount() >= 2;
                  }});
    stops.append({QStringLiteral("event-board"),
                  [] {
                      if (auto *s = qobject_cast<EventSetupScreen *>(live(QStringLiteral("eventsetup")))) {
                          s->lapsField()->setText(QStringLiteral("2")); // short heats for the tour
                          s->planHeats();
                      }
                  },
                  [] { return shown(QStringLiteral("eventboard")) && eventDay() && eventDay()->hasEvent(); }});
    // NEXT HEAT: the first heat runs on the board with its drivers and
    // controllers; after its podium the event board shows the standings.
    stops.append({QStringLiteral("event-standings"),
                  [] {
                      if (auto *b = qobject_cast<EventBoardScreen *>(live(QStringLiteral("eventboard"))))
                          b->nextHeat();
                  },
                  [] {
                      EventDay *day = eventDay();
                      if (!day || !day->run() || day->run()->heatsRun() < 1)
                          return false;
                      // The podium closed as a person closes it.
                      if (Screen *podium = live(QStringLiteral("siegerehrung")))
                          if (shown(QStringLiteral("siegerehrung")))
                              podium->closeScreen();
                      return shown(QStringLiteral("eventboard"));
                  },
                  600});
    // The event just left, kept: RESULTS, EVENTS.
    stops.append({QStringLiteral("event-results"),
                  [] {
                      closeAllKept();
                      screens().show(QStringLiteral("eventresults"));
                  },
                  [] {
                      auto *b = qobject_cast<EventBoardScreen *>(live(QStringLiteral("eventresults")));
                      return b && shown(QStringLiteral("eventresults")) && b->pastCount() > 0;
                  }});
    // NEW DRIVER of the event setup: a driver for the pool, typed in.
    stops.append({QStringLiteral("pool-driver"),
                  [] {
                      openAlone(QStringLiteral("eventsetup"));
                      QTimer::singleShot(800, [] {
                          if (auto *s = qobject_cast<EventSetupScreen *>(live(QStringLiteral("eventsetup"))))
                              click(s->button(5));
                      });
                      QTimer::singleShot(2000, [] {
                          if (auto *p = qobject_cast<PoolDriverScreen *>(live(QStringLiteral("pooldriver")))) {
                              p->field(0)->setText(QStringLiteral("Maja Nieminen"));
                              p->field(1)->setText(QStringLiteral("Saab 96"));
                              p->field(2)->setText(QStringLiteral("SRC Tampere"));
                              p->field(3)->setText(QStringLiteral("27"));
                          }
                      });
                  },
                  [] {
                      auto *p = qobject_cast<PoolDriverScreen *>(live(QStringLiteral("pooldriver")));
                      return p && shown(QStringLiteral("pooldriver")) && !p->field(3)->text().isEmpty();
                  }});
    // A team race: eight drivers of the list in four teams of two, made on
    // the event setup; the team board before the race.
    stops.append({QStringLiteral("team-board"),
                  [] {
                      openAlone(QStringLiteral("eventsetup"));
                      QTimer::singleShot(800, [] {
                          auto *s = qobject_cast<EventSetupScreen *>(live(QStringLiteral("eventsetup")));
                          if (!s)
                              return;
                          s->pickAll(false);
                          for (int i = 0; i < 8; ++i)
                              s->toggle(i);
                          while (!EventSetupScreen::choices().teamRace)
                              s->stepOption(0);
                          s->stepOption(3); // the least stint: 5 minutes
                          s->minutesField()->setText(QStringLiteral("30")); // an endurance race
                          s->lapsField()->setText(QStringLiteral("0"));
                          s->planHeats();
                      });
                  },
                  [] {
                      auto *b = qobject_cast<TeamBoardScreen *>(live(QStringLiteral("teamboard")));
                      return b && shown(QStringLiteral("teamboard")) && b->teamRows().size() == 4;
                  }});
    // START RACE, then TEAMS (F9) on the race control during it: the first
    // team's driver changed once it has laps.
    stops.append({QStringLiteral("team-race"),
                  [] {
                      if (auto *b = qobject_cast<TeamBoardScreen *>(live(QStringLiteral("teamboard"))))
                          b->startRace();
                  },
                  [] {
                      TeamRace *teams = teamRace();
                      if (!teams || !teams->running() || !shown(QStringLiteral("racing")))
                          return false;
                      const QVector<TeamStanding> standings = teams->standings();
                      const bool laps = std::all_of(standings.begin(), standings.end(),
                                                    [](const TeamStanding &t) { return t.laps >= 3; });
                      if (!laps)
                          return false;
                      auto *b = qobject_cast<TeamBoardScreen *>(live(QStringLiteral("teamboard")));
                      if (!b) {
                          if (auto *c = qobject_cast<RaceControlScreen *>(live(QStringLiteral("racing"))))
                              c->openTeams();
                          return false;
                      }
                      if (teams->changes().isEmpty()) {
                          b->chooseTeam(0);
                          b->changeDriver();
                      }
                      return shown(QStringLiteral("teamboard"));
                  },
                  600});
    // The team race just left, in RESULTS: its teams as the third picture.
    stops.append({QStringLiteral("race-result-teams"),
                  [] {
                      closeAllKept();
                      pickingSeries() = 0;
                      screens().show(QStringLiteral("results"));
                      QTimer::singleShot(1200, [] {
                          if (auto *list = qobject_cast<ResultsScreen *>(live(QStringLiteral("results"))))
                              list->openRow(0);
                      });
                      QTimer::singleShot(2600, [] {
                          if (auto *r = qobject_cast<RaceResultScreen *>(live(QStringLiteral("raceresult"))))
                              while (r->teams() && !r->showingTeams())
                                  r->toggleChart();
                      });
                  },
                  [] {
                      auto *r = qobject_cast<RaceResultScreen *>(live(QStringLiteral("raceresult")));
                      return r && shown(QStringLiteral("raceresult")) && r->showingTeams();
                  }});
    // CLUB NETWORK, publishing to a broker that is not there: told in red,
    // the password kept (only that it is, never what it is).
    stops.append({QStringLiteral("club-setup"),
                  [] {
                      closeAll();
                      Settings &s = configform().setupdata;
                      s[setting::ClubOff] = QStringLiteral("0");
                      s[setting::ClubBroker] = QStringLiteral("127.0.0.1:1");
                      s[setting::ClubName] = QStringLiteral("SRC");
                      s[setting::ClubTrack] = QStringLiteral("TRACK1");
                      s[setting::ClubUser] = QStringLiteral("track1");
                      QString why;
                      saveSecret(clubPasswordName(), QStringLiteral("tour"), &why);
                      if (clubNetworkHooks().applySettings)
                          clubNetworkHooks().applySettings();
                      screens().show(QStringLiteral("clubsetup"));
                  },
                  [] {
                      auto *c = qobject_cast<ClubSetupScreen *>(live(QStringLiteral("clubsetup")));
                      return c && shown(QStringLiteral("clubsetup")) && c->statusLabel()->isVisible()
                             && c->statusLabel()->text().contains(QStringLiteral("127.0.0.1:1"))
                             && clubNetworkHooks().status && !clubNetworkHooks().status().problem.isEmpty();
                  },
                  600});
    // A training after the kept races: a lap that beats a driver's best ever
    // is marked green on the board, the best of all purple. The simulated
    // cars are random; so that the first laps surely beat the records, the
    // tour's own kept laps (in its temporary data folder) are made 2 s slower.
    stops.append({QStringLiteral("race-board-records"),
                  [] {
                      {
                          ResultsDb db(true);
                          QSqlQuery(db.db()).exec(QStringLiteral("UPDATE laps SET lap_ms = lap_ms + 2000"));
                      }
                      startFromPanel(1, false);
                  },
                  [] {
                      auto *board = qobject_cast<RaceBoard *>(live(QStringLiteral("RBS")));
                      if (!board || !shown(QStringLiteral("racing")))
                          return false;
                      int marked = 0;
                      for (int r = 1; r <= 6; ++r)
                          marked += board->row(r)->recordMark() != BoardRowView::RecordMark::None ? 1 : 0;
                      return marked >= 4;
                  },
                  300});
    // A fault the archive's writer finds in the middle of a race (here the
    // file refuses the race's events from then on, as a hand-made trigger
    // makes it): the strip tells that the race is not kept, and RESULTS
    // counts the failed write.
    stops.append({QStringLiteral("race-board-not-kept"),
                  [] {
                      {
                          ResultsDb db(true);
                          QSqlQuery(db.db()).exec(QStringLiteral(
                              "CREATE TRIGGER IF NOT EXISTS tour_refused BEFORE INSERT ON events"
                              " BEGIN SELECT RAISE(ABORT, 'refused by a trigger'); END"));
                      }
                      startFromPanel(1, false);
                  },
                  [] {
                      return shown(QStringLiteral("racing")) && !racecontrol().notice().isEmpty()
                             && racecontrol().engine().row(1).laps >= 2;
                  },
                  300});
    stops.append({QStringLiteral("results-write-errors"),
                  [] {
                      closeAll();
                      {
                          ResultsDb db(true);
                          QSqlQuery(db.db()).exec(QStringLiteral("DROP TRIGGER IF EXISTS tour_refused"));
                      }
                      pickingSeries() = 0; // the plain list, not the series' races chosen before
                      screens().show(QStringLiteral("results"));
                  },
                  [] { return shown(QStringLiteral("results")); }});
    // The CU's start button during a training: the race stops and the start
    // light screen counts down with the CU's lights (two red pairs lit).
    // Last: the CU's own sequence holds the cars for a while after it.
    stops.append({QStringLiteral("start-light"),
                  [] {
                      startFromPanel(1, false);
                      QTimer::singleShot(6000, [] { pressSimulatedStartButton(1500, 1200); });
                  },
                  [] {
                      auto *light = qobject_cast<StartLightScreen *>(live(QStringLiteral("startlightcu")));
                      return light && light->drawnLive() && light->sequence().redPairsShown() >= 2;
                  },
                  100});
    return stops;
}

class Tour : public QObject {
public:
    Tour(QWidget *window, QString out, QList<int> languages, QStringList only, bool check)
        : m_window(window), m_out(std::move(out)), m_languages(std::move(languages)), m_only(std::move(only)),
          m_check(check), m_stops(stopsFor())
    {
        m_tick.setInterval(50);
        connect(&m_tick, &QTimer::timeout, this, [this] { tick(); });
    }
    void start()
    {
        m_clock.start();
        m_tick.start();
    }
    int failures() const { return m_failures; }

private:
    enum class Phase { WaitStartup, Enter, Wait, Settle };

    void tick()
    {
        // One step at a time; modal screens run their own loops, in which
        // these ticks go on.
        if (m_busy)
            return;
        m_busy = true;
        step();
        m_busy = false;
    }

    void step()
    {
        switch (m_phase) {
        case Phase::WaitStartup:
            // The start-up chain (update check, CU search) ends in the main menu.
            if (shown(QStringLiteral("menue")) && !live(QStringLiteral("suchecu"))) {
                nextLanguage();
                m_phase = Phase::Enter;
            } else if (m_clock.elapsed() > 60000) {
                fail(QStringLiteral("start-up"), QStringLiteral("-"), QStringLiteral("the main menu never opened"));
                finish();
            }
            return;
        case Phase::Enter: {
            while (m_index < m_stops.size() && !m_only.isEmpty() && !m_only.contains(m_stops[m_index].name))
                ++m_index;
            if (m_index >= m_stops.size()) {
                nextLanguage();
                return;
            }
            m_stops[m_index].enter();
            m_since.start();
            m_phase = Phase::Wait;
            return;
        }
        case Phase::Wait:
            if (m_stops[m_index].ready()) {
                m_since.start();
                m_phase = Phase::Settle;
            } else if (m_since.elapsed() > 30000) {
                QStringList state;
                for (const QString &n : screens().liveNames())
                    if (Screen *x = screens().find(n))
                        state << QStringLiteral("%1%2%3").arg(n, x->isVisible() ? QString() : QStringLiteral("(hidden)"),
                                                             x->drawnLive() ? QString() : QStringLiteral("(veiled)"));
                fail(m_stops[m_index].name, QStringLiteral("-"),
                     QStringLiteral("the screen never opened; open: %1; race activities %2, laps of row 1: %3")
                         .arg(state.join(QLatin1Char(' ')))
                         .arg(racecontrol().activities())
                         .arg(racecontrol().engine().row(1).laps));
                ++m_lostStops;
                ++m_index;
                m_phase = Phase::Enter;
            }
            return;
        case Phase::Settle:
            if (m_since.elapsed() < m_stops[m_index].settleMs)
                return;
            capture(m_stops[m_index].name);
            ++m_index;
            m_phase = Phase::Enter;
            return;
        }
    }

    void nextLanguage()
    {
        if (m_languages.isEmpty()) {
            finish();
            return;
        }
        m_language = m_languages.takeFirst();
        configform().setupdata[11] = QString::number(m_language);
        loadlanguage();
        if (auto *status = qobject_cast<StatusLine *>(screens().find(QStringLiteral("statuszeile"))))
            status->refreshLanguageFlag();
        m_index = 0;
        m_phase = Phase::Enter;
    }

    void capture(const QString &name)
    {
        // What waits is done first (sync() runs events: a lap clock or a lap
        // may change the board); then painted and handed to the X server with
        // no event between the two pictures, so both show the same state. The
        // X server takes the picture request after the painting (one
        // connection keeps its order).
        QGuiApplication::sync();
        m_window->repaint();
        const QImage seen = m_window->screen()
                                ->grabWindow(0, m_window->x(), m_window->y(), m_window->width(), m_window->height())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
        const QImage own = m_window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString lang = languageCode(m_language);
        QDir().mkpath(m_out + QLatin1Char('/') + lang);
        const QString file = m_out + QLatin1Char('/') + lang + QLatin1Char('/') + name + QStringLiteral(".png");
        seen.save(file);
        int found = 0;
        if (m_check) {
            for (const zvtscreens::Finding &f : zvtscreens::checkWindow(m_window, seen, own)) {
                fail(name, f.control, f.what);
                ++found;
            }
        }
        ++(found ? m_failedStops : m_passedStops);
        std::printf("%-24s %s  %s\n", qPrintable(name), qPrintable(lang), found ? "FAILED" : "ok");
        std::fflush(stdout);
    }

    void fail(const QString &stop, const QString &control, const QString &what)
    {
        ++m_failures;
        std::printf("FAIL %s [%s] %s: %s\n", qPrintable(stop), qPrintable(languageCode(m_language)),
                    qPrintable(control), qPrintable(what));
        std::fflush(stdout);
    }

    void finish()
    {
        m_tick.stop();
        closeAll();
        // Screens passed and failed; a stop that never opened counts as failed.
        std::printf("%d passed, %d failed\n", m_passedStops, m_failedStops + m_lostStops);
        QCoreApplication::exit(m_failures ? 1 : 0);
    }

    QWidget *m_window;
    QString m_out;
    QList<int> m_languages;
    QStringList m_only;
    bool m_check;
    QVector<Stop> m_stops;
    QTimer m_tick;
    QElapsedTimer m_clock;
    QElapsedTimer m_since;
    Phase m_phase = Phase::WaitStartup;
    int m_index = 0;
    int m_language = 2;
    int m_failures = 0;
    int m_passedStops = 0;
    int m_failedStops = 0;
    int m_lostStops = 0;
    bool m_busy = false;
};
}

int main(int argc, char *argv[])
{
    QString out;
    QList<int> languages{1, 2, 3};
    QStringList only;
    bool check = true;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--out") && i + 1 < argc) {
            out = QString::fromLocal8Bit(argv[++i]);
        } else if (a == QLatin1String("--lang") && i + 1 < argc) {
            languages.clear();
            for (const QString &l : QString::fromLocal8Bit(argv[++i]).split(QLatin1Char(',')))
                languages << (l == QLatin1String("de") ? 1 : l == QLatin1String("es") ? 3 : 2);
        } else if (a == QLatin1String("--only") && i + 1 < argc) {
            only = QString::fromLocal8Bit(argv[++i]).split(QLatin1Char(','));
        } else if (a == QLatin1String("--no-check")) {
            check = false;
        } else {
            std::fprintf(stderr, "usage: zvt-screens --out DIR [--lang de,en,es] [--only NAME,...] [--no-check]\n");
            return 2;
        }
    }
    if (out.isEmpty()) {
        std::fprintf(stderr, "zvt-screens: --out DIR is needed\n");
        return 2;
    }
    // Try-it mode in a data folder of the tour's own: demo drivers, the
    // simulated CU, no server.
    QTemporaryDir data;
    if (!data.isValid())
        return 2;
    qputenv("APPDATA", data.path().toLocal8Bit());
    qputenv("ZVT_TRYIT", "1");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZVT"));
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        std::fprintf(stderr, "zvt-screens: platform %s, not xcb: the pictures are not the X server's\n",
                     qPrintable(QGuiApplication::platformName()));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    StartScreen *start = startProgram(QApplication::arguments(), screen.width(), screen.height());
    // Live timing (on in try-it mode) on a free port of its own, so tours
    // running side by side do not meet on one port.
    {
        QTcpServer probe;
        probe.listen(QHostAddress::Any, 0);
        configform().setupdata[setting::LivePort] = QString::number(probe.serverPort());
        probe.close();
        if (liveTimingHooks().applySettings)
            liveTimingHooks().applySettings();
    }
    // A banner of the club's own for the status line (no server in the tour).
    QImage banner(468, 60, QImage::Format_RGB32);
    banner.fill(QColor(0x10, 0x30, 0x60));
    {
        QPainter p(&banner);
        p.setPen(Qt::white);
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(28);
        f.setBold(true);
        p.setFont(f);
        p.drawText(banner.rect(), Qt::AlignCenter, QStringLiteral("CLUB NIGHT - FRIDAY 19:00"));
    }
    banner.save(data.path() + QStringLiteral("/ZVT/WERBUNG/club.jpg"), "JPG");
    start->showFullScreen();
    start->Timer0.start();
    Tour tour(start, QDir(out).absolutePath(), languages, only, check);
    tour.start();
    const int rc = QApplication::exec();
    delete start;
    return rc;
}
