/*
 * Tests the option screens for race, sound, graphics, club network and live timing. init gives
 * each test a fresh ConfigWorld and an English language file. A test opens a screen by name, finds
 * its controls by object name (optionlabel1_i for choices, sevText1_i for value fields, roLabel1_i
 * for row bars, command10 for back), and drives them with clicks, typing and pointer events. It
 * then checks configform().setupdata at once and setup.dat after leaving. The club network, live
 * timing and speech services are replaced through their hook objects, which each such test resets
 * to {} at the end.
 */
#include "configtestsupport.h"
#include "config/clubsetup.h"
#include "shell/clubnetworkhooks.h"
#include "shell/secretstore.h"
#include "screens/checks.h"
#include "shell/livetiminghooks.h"
#include "shell/optionrow.h"
#include "shell/qrcodeview.h"
#include "shell/sound.h"
#include "shell/speechhooks.h"
#include "shell/startscreen.h"

#include <QLineEdit>

using namespace zvt;
using namespace zvttest;

namespace {
// The three colours that markedChoices and the look checks compare against exactly: dark red marks
// an unchosen choice and a resting row end, and black shows under the pointer.
const QColor kBlack(0, 0, 0);
const QColor kDarkRed(128, 0, 0);
const QColor kChosenYellow(0xF8, 0xDA, 0x2E);

// Ratio of the two colours' luminances, in the 1 to 21 range of a contrast ratio. The tests
// require 3 between the two fills and 4.5 between fill and text.
double colourContrast(const QColor &a, const QColor &b)
{
    return zvtscreens::contrastRatio(zvtscreens::luminance(a.rgb()), zvtscreens::luminance(b.rgb()));
}

// What a person tells a choice by: its fill and its text colour.
QPair<QColor, QColor> lookOf(const HoverLabel *label)
{
    return {label->background(), label->foreground()};
}

// Selecting everything first makes the typed text replace the old value. Empty text becomes a
// Delete press, which clears the selection.
void typeInto(TextField *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        QTest::keyClicks(field, text);
}

// The choice labels of a screen that are marked (filled yellow).
QList<int> markedChoices(Screen *s, int count)
{
    // A yellow label counts as marked and a dark red one as unmarked. Any other fill, or a missing
    // label, adds -100 - i (for label 2 that is -102), which no expected list holds, so the
    // compare fails and shows which label was wrong.
    QList<int> marked;
    for (int i = 0; i < count; ++i) {
        auto *c = control<HoverLabel>(s, QStringLiteral("optionlabel1_%1").arg(i));
        if (c && c->background() == kChosenYellow)
            marked << i;
        else if (!c || c->background() != kDarkRed)
            marked << -100 - i; // neither colour: shows up as a failure
    }
    return marked;
}
}

class TestOptionScreens : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_world = new ConfigWorld;
        writeLanguageFile(QStringLiteral("english.lan"),
                          {{5, "TECH MENU"}, {20, "RACE SETUP"}, {21, "TIME & LAPS"}, {24, "RACE TIME"},
                           {25, "MAX. LAPS"}, {30, "LIST"}, {31, "PODIUM"}, {34, "SOUND SETUP"}, {36, "PLAY SOUND"}, {37, "ON"},
                           {38, "OFF"}, {39, "MAINPICTURE AUTO CHANGE"}, {40, "MAINPICTURE CHANGE INTERVAL"}});
        loadlanguage();
    }
    void cleanup() { delete m_world; }

    // CLUB NETWORK: a choice or a typed value takes effect at once; the
    // link's state or its problem shows under the rows; the password is kept
    // apart from setup.dat, for the user alone, and never shown.
    void clubNetwork_appliedAtOnce_passwordKeptApart()
    {
        // applied counts the calls to applySettings. The hook acts as the service: the link is on
        // when ClubOff is "0", and its address is ClubBroker.
        int applied = 0;
        ClubNetworkStatus now;
        // status returns the current value of now, so a later change to now reaches the screen
        // only when it polls again. That is why the checks that follow use QTRY.
        clubNetworkHooks().status = [&now] { return now; };
        clubNetworkHooks().applySettings = [&] {
            ++applied;
            now.on = configform().setupdata[setting::ClubOff] == QLatin1String("0");
            now.where = configform().setupdata[setting::ClubBroker];
            return now;
        };
        auto *s = m_world->open<ClubSetupScreen>(QStringLiteral("clubsetup"));
        QVERIFY(s);
        QVERIFY(!s->statusLabel()->isVisible()); // off: nothing to tell
        QTest::mouseClick(control<HoverLabel>(s, QStringLiteral("optionlabel1_0")), Qt::LeftButton); // ON
        QCOMPARE(applied, 1);
        QCOMPARE(configform().setupdata[setting::ClubOff], QStringLiteral("0"));
        auto *broker = control<TextField>(s, QStringLiteral("sevText1_1"));
        typeInto(broker, QStringLiteral("hall.local:1884"));
        // Typing alone does not commit this field. The entered signal does, as Enter would.
        emit broker->entered();
        QCOMPARE(applied, 2);
        QCOMPARE(configform().setupdata[setting::ClubBroker], QStringLiteral("hall.local:1884"));
        QVERIFY2(s->statusLabel()->text().contains(QStringLiteral("hall.local:1884")), qPrintable(s->statusLabel()->text()));

        now.problem = QStringLiteral("the broker refused the login: wrong user name or password");
        // The problem replaces the status text and is shown upper-cased.
        QTRY_COMPARE(s->statusLabel()->text(), QStringLiteral("THE BROKER REFUSED THE LOGIN: WRONG USER NAME OR PASSWORD"));
        now.problem.clear();
        now.up = true;
        now.waiting = 3;
        // Once the link is up with no problem, the status line reports the queued count, for
        // example "3 EVENTS WAITING".
        QTRY_VERIFY2(s->statusLabel()->text().contains(QStringLiteral("3 EVENTS WAITING")), qPrintable(s->statusLabel()->text()));

        // keepPassword stores the typed text, applies the settings once more and empties the
        // field.
        typeInto(s->passwordField(), QStringLiteral("s3cret pass"));
        QVERIFY(s->keepPassword());
        QCOMPARE(applied, 3);
        QVERIFY(s->passwordField()->text().isEmpty()); // never shown again
        QCOMPARE(loadSecret(clubPasswordName()), QStringLiteral("s3cret pass"));
#ifndef Q_OS_WIN
        const QFileInfo kept(dataPath(QStringLiteral("SECRETS/") + clubPasswordName()));
        // The user bits are masked away, since they mirror the owner bits for the file's owner.
        // What remains must be owner read and write, with nothing for group or others.
        QCOMPARE(kept.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner); // the user alone
#endif
        QVERIFY(control<GradientButton>(s, QStringLiteral("passwordBar"))->caption().contains(QStringLiteral("(KEPT)")));
        s->leaveScreen();
        // After leaving, setup.dat contains no part of the password.
        QVERIFY(!readTextLines(settingsPath()).lines.join(QLatin1Char('\n')).contains(QStringLiteral("s3cret")));
        clubNetworkHooks() = {};
    }

    // LIVE TIMING: a choice or a typed value takes effect at once; while on,
    // the page's address shows as text and as a QR code; a port that cannot
    // be used is told in place of it.
    void liveTiming_appliedAtOnce_addressQrOrError()
    {
        int applied = 0;
        LiveTimingStatus now;
        liveTimingHooks().status = [&now] { return now; };
        liveTimingHooks().applySettings = [&] {
            ++applied;
            now.on = configform().setupdata[setting::LiveTimingOff] == QLatin1String("0");
            // The address is built from LivePort, and port 80 is reported as in use only while the
            // service is on.
            now.addresses = {QStringLiteral("http://192.168.1.5:%1/").arg(configform().setupdata[setting::LivePort])};
            now.error = now.on && configform().setupdata[setting::LivePort] == QLatin1String("80")
                            ? QStringLiteral("LIVE TIMING COULD NOT START ON PORT 80: THE ADDRESS IS IN USE")
                            : QString();
            return now;
        };
        Screen *s = m_world->open(QStringLiteral("livesetup"));
        QVERIFY(s);
        auto *qr = s->findChild<QrCodeView *>(QStringLiteral("liveQr"));
        auto *address = control<HoverLabel>(s, QStringLiteral("liveAddress"));
        QVERIFY(qr && address);
        QVERIFY(!qr->isVisible()); // off: nothing to open

        QTest::mouseClick(control<HoverLabel>(s, QStringLiteral("optionlabel1_0")), Qt::LeftButton); // ON
        QCOMPARE(applied, 1);
        QCOMPARE(configform().setupdata[setting::LiveTimingOff], QStringLiteral("0"));
        // With no port typed yet, the address carries 8080 from the stored setting.
        QVERIFY(address->isVisible() && address->text().contains(QStringLiteral("http://192.168.1.5:8080/")));
        QVERIFY(qr->isVisible());
        QCOMPARE(qr->text(), QStringLiteral("http://192.168.1.5:8080/"));
        QVERIFY(qr->modules().size() >= 21); // a real code: version 1 has 21 x 21 modules

        auto *port = control<TextField>(s, QStringLiteral("sevText1_1"));
        typeInto(port, QStringLiteral("80"));
        emit port->entered();
        QCOMPARE(applied, 2);
        // A port error replaces the address text, and the QR code hides, since there is no page to
        // open.
        QVERIFY2(address->text().contains(QStringLiteral("PORT 80")), qPrintable(address->text()));
        QVERIFY(!qr->isVisible());

        QTest::mouseClick(control<HoverLabel>(s, QStringLiteral("optionlabel1_1")), Qt::LeftButton); // OFF
        QCOMPARE(applied, 3);
        // Switching off hides both the address and the code.
        QVERIFY(!qr->isVisible() && !address->isVisible());
        liveTimingHooks() = {};
    }

    // SOUND SETUP's announcements: on/off, the voice stepped through the
    // engine's voices (the system's first, round), rate and volume clamped
    // when entered, the groups toggled, the positions' minutes chosen (a
    // hand-edited value that is no choice shows as off); each change
    // applied at once and kept in setup.dat; an engine that cannot speak is
    // told with its reason.
    void speech_choicesAppliedKeptOrNotAvailable()
    {
        int applied = 0;
        int samples = 0;
        SpeechStatus now;
        // The two voices the stepping walks through. Next goes from the system voice, stored as
        // empty, to German, then German+Anna, then back to empty.
        now.state = SpeechStatus::State::Available;
        now.voices = {QStringLiteral("German"), QStringLiteral("German+Anna")};
        speechHooks().status = [&now] { return now; };
        speechHooks().applySettings = [&applied] { ++applied; };
        speechHooks().sample = [&samples] { ++samples; };
        Screen *s = m_world->open(QStringLiteral("soundsetup"));
        QVERIFY(s);
        auto *voice = control<HoverLabel>(s, QStringLiteral("speechVoice"));
        auto *next = control<HoverLabel>(s, QStringLiteral("speechVoiceNext"));
        auto *prev = control<HoverLabel>(s, QStringLiteral("speechVoicePrev"));
        auto *status = control<HoverLabel>(s, QStringLiteral("speechStatus"));
        QVERIFY(voice && next && prev && status);
        QCOMPARE(voice->text(), QStringLiteral("SYSTEM VOICE"));
        QVERIFY(!status->isVisible());

        QTest::mouseClick(control<HoverLabel>(s, QStringLiteral("optionlabel1_3")), Qt::LeftButton); // OFF
        QCOMPARE(configform().setupdata[setting::SpeechOff], QStringLiteral("1"));
        // Switching off applies at least once, and the voice steps are counted from here.
        const int afterOff = applied;
        QVERIFY(afterOff >= 1);
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(configform().setupdata[setting::SpeechVoice], QStringLiteral("German"));
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(voice->text(), QStringLiteral("GERMAN+ANNA"));
        QTest::mouseClick(next, Qt::LeftButton); // round to the system's voice
        QCOMPARE(configform().setupdata[setting::SpeechVoice], QString());
        QTest::mouseClick(prev, Qt::LeftButton);
        QCOMPARE(configform().setupdata[setting::SpeechVoice], QStringLiteral("German+Anna"));
        // Four steps, each applied once.
        QCOMPARE(applied, afterOff + 4);

        auto *rate = control<TextField>(s, QStringLiteral("sevText1_2"));
        typeInto(rate, QStringLiteral("-25"));
        emit rate->entered();
        // Rate is clamped when entered, so -25 becomes the lower bound -10 in both the setting and
        // the field.
        QCOMPARE(configform().setupdata[setting::SpeechRate], QStringLiteral("-10"));
        QCOMPARE(rate->text(), QStringLiteral("-10"));
        auto *volume = control<TextField>(s, QStringLiteral("sevText1_3"));
        typeInto(volume, QStringLiteral("x"));
        emit volume->entered();
        // Text that is no number falls back to the default 100.
        QCOMPARE(configform().setupdata[setting::SpeechVolume], QStringLiteral("100")); // garbage: the default

        auto *fuel = control<HoverLabel>(s, QStringLiteral("speechGroup2"));
        QCOMPARE(fuel->background(), kChosenYellow);
        QTest::mouseClick(fuel, Qt::LeftButton);
        // The groups are stored one digit per group, and clicking group 2 turns the third digit to
        // 0.
        QCOMPARE(configform().setupdata[setting::SpeechGroups], QStringLiteral("11011"));
        QCOMPARE(fuel->background(), kDarkRed);
        QTest::mouseClick(control<GradientButton>(s, QStringLiteral("speechListen")), Qt::LeftButton);
        QCOMPARE(samples, 1);

        // The positions: off by default; one choice marked at a time.
        auto positionsMarked = [s] {
            QList<int> marked;
            for (int minutes : {0, 1, 2, 5}) {
                if (control<HoverLabel>(s, QStringLiteral("speechPositions%1").arg(minutes))->background() == kChosenYellow)
                    marked << minutes;
            }
            return marked;
        };
        QCOMPARE(positionsMarked(), QList<int>{0});
        const int beforePositions = applied;
        QTest::mouseClick(control<HoverLabel>(s, QStringLiteral("speechPositions2")), Qt::LeftButton);
        QCOMPARE(configform().setupdata[setting::SpeechPositions], QStringLiteral("2"));
        QCOMPARE(positionsMarked(), QList<int>{2});
        QCOMPARE(applied, beforePositions + 1);

        // Leaving writes every speech setting changed above to its line of setup.dat.
        QVERIFY(m_world->leave(s, "setupmenue"));
        QCOMPARE(ConfigWorld::settingsLine(setting::SpeechOff), QStringLiteral("1"));
        QCOMPARE(ConfigWorld::settingsLine(setting::SpeechVoice), QStringLiteral("German+Anna"));
        QCOMPARE(ConfigWorld::settingsLine(setting::SpeechRate), QStringLiteral("-10"));
        QCOMPARE(ConfigWorld::settingsLine(setting::SpeechGroups), QStringLiteral("11011"));
        QCOMPARE(ConfigWorld::settingsLine(setting::SpeechPositions), QStringLiteral("2"));

        // No engine: said so, with the reason; nothing to step or hear.
        QTRY_VERIFY(!screens().find("soundsetup"));
        now = SpeechStatus();
        now.state = SpeechStatus::State::Unavailable;
        now.reason = QStringLiteral("no speech engine on this system");
        // 3 is none of the offered 0, 1, 2 or 5, so the screen marks off and keeps the stored
        // value.
        configform().setupdata[setting::SpeechPositions] = QStringLiteral("3"); // edited by hand: off
        Screen *again = m_world->open(QStringLiteral("soundsetup"));
        QCOMPARE(control<HoverLabel>(again, QStringLiteral("speechPositions0"))->background(), kChosenYellow);
        QCOMPARE(control<HoverLabel>(again, QStringLiteral("speechPositions2"))->background(), kDarkRed);
        auto *againStatus = control<HoverLabel>(again, QStringLiteral("speechStatus"));
        QVERIFY(againStatus->isVisible());
        QCOMPARE(againStatus->text(), QStringLiteral("ANNOUNCEMENTS NOT AVAILABLE: NO SPEECH ENGINE ON THIS SYSTEM"));
        QCOMPARE(control<HoverLabel>(again, QStringLiteral("speechVoice"))->text(), QStringLiteral("-"));
        QVERIFY(!control<HoverLabel>(again, QStringLiteral("speechVoiceNext"))->isVisible());
        QVERIFY(!control<GradientButton>(again, QStringLiteral("speechListen"))->isVisible());
        // The hidden next label is clicked anyway and must not change the voice.
        QTest::mouseClick(control<HoverLabel>(again, QStringLiteral("speechVoiceNext")), Qt::LeftButton);
        QCOMPARE(configform().setupdata[setting::SpeechVoice], QStringLiteral("German+Anna"));
        speechHooks() = {};
    }

    void typedValue_isStoredAsTypedAndSavedOnLeaving_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("setting");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        // Columns: the screen, the row on it, the setupdata index that row writes, the text the
        // field shows on opening, and what is typed.
        QTest::newRow("race time 7") << "raceoptions1" << 0 << 1 << "5" << "7";
        QTest::newRow("max laps emptied") << "raceoptions1" << 1 << 2 << "50" << "";
        // The value is stored as typed, comma included, and not parsed into a number.
        QTest::newRow("knock-out min keeps its comma") << "raceoptions2" << 0 << 3 << "3,20" << "3,25";
        // Text that is no number is also kept as typed on these rows.
        QTest::newRow("knock-out max not a number") << "raceoptions2" << 1 << 4 << "4,80" << "abc";
    }
    void typedValue_isStoredAsTypedAndSavedOnLeaving()
    {
        QFETCH(QString, screen);
        QFETCH(int, row);
        QFETCH(int, setting);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        Screen *s = m_world->open(screen);
        QVERIFY(s);
        auto *field = control<TextField>(s, QStringLiteral("sevText1_%1").arg(row));
        QVERIFY(field && field->isVisible());
        QCOMPARE(field->text(), shown);
        typeInto(field, typed);
        // Live at once, before anything is saved.
        QCOMPARE(configform().setupdata[setting], typed);
        QVERIFY(!QFile::exists(settingsPath()));

        StubMenu *menu = m_world->leave(s, QStringLiteral("racesetup"));
        QVERIFY(menu);
        QCOMPARE(ConfigWorld::settingsLine(setting), typed);
        // The saved file always has setupcount lines, whatever was typed.
        QCOMPARE(readTextLines(settingsPath()).lines.size(), setupcount);
    }

    void captions_comeFromLanguageTextsAndFixedTexts()
    {
        Screen *race = m_world->open(QStringLiteral("raceoptions1"));
        // Text 21 "TIME & LAPS" is shown with the ampersand doubled and a space added. The
        // grafiksetup rows below put the space in front instead.
        QCOMPARE(control<GradientButton>(race, "roLabel4")->caption(), QString("TIME && LAPS "));
        QCOMPARE(control<GradientButton>(race, "roLabel1_0")->caption(), QString("RACE TIME "));
        QCOMPARE(control<GradientButton>(race, "roLabel1_1")->caption(), QString("MAX. LAPS "));
        QCOMPARE(control<GradientButton>(race, "command10")->caption(), QString("RACE SETUP"));
        QVERIFY(m_world->leave(race, "racesetup"));

        Screen *g = m_world->open(QStringLiteral("grafiksetup"));
        QCOMPARE(control<GradientButton>(g, "roLabel1_0")->caption(), QString(" MAINPICTURE AUTO CHANGE"));
        QCOMPARE(control<GradientButton>(g, "roLabel1_1")->caption(), QString(" MAINPICTURE CHANGE INTERVAL"));
        // Text 41 is not in the language file, yet this caption appears, so it is one of the fixed
        // texts.
        QCOMPARE(control<GradientButton>(g, "roLabel1_2")->caption(), QString(" STARTLIGHT TRANSPARENT"));
        QCOMPARE(control<HoverLabel>(g, "optionlabel1_0")->text(), QString("ON"));
        QCOMPARE(control<HoverLabel>(g, "optionlabel1_2")->text(), QString("YES"));
        QCOMPARE(control<HoverLabel>(g, "optionlabel1_3")->text(), QString("NO"));
        QCOMPARE(control<GradientButton>(g, "command10")->caption(), QString("TECH MENU"));
        // Choice rows hide their value field; the interval field is visible.
        QVERIFY(control<TextField>(g, "sevText1_0")->isHidden());
        QVERIFY(!control<TextField>(g, "sevText1_1")->isHidden());
    }

    void valueRow_endCapFollowsThePointerAndLeavingPaintsDarkRed_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("enterBy");
        // enterBy names the part of the row the pointer enters: the frame, the end cap or the
        // value field.
        QTest::newRow("time & laps, frame") << "raceoptions1" << 0 << "sevLabel1";
        QTest::newRow("knock out, end cap") << "raceoptions2" << 1 << "sevLabel2";
        QTest::newRow("interval, value field") << "grafiksetup" << 1 << "sevText1";
    }
    void valueRow_endCapFollowsThePointerAndLeavingPaintsDarkRed()
    {
        QFETCH(QString, screen);
        QFETCH(int, row);
        QFETCH(QString, enterBy);
        Screen *s = m_world->open(screen);
        auto *bar = control<GradientButton>(s, QStringLiteral("roLabel1_%1").arg(row));
        auto *frame = control<HoverLabel>(s, QStringLiteral("sevLabel1_%1").arg(row));
        auto *field = control<TextField>(s, QStringLiteral("sevText1_%1").arg(row));
        auto *cap = control<HoverLabel>(s, QStringLiteral("sevLabel2_%1").arg(row));
        QVERIFY(bar && frame && field && cap);
        QCOMPARE(bar->gradientEnd(), kDarkRed);
        QCOMPARE(cap->background(), kDarkRed);
        // The frame lies on the bar, transparent, and catches the pointer.
        QCOMPARE(frame->geometry(), bar->geometry());
        QVERIFY(frame->transparentBackground());

        // Entering any part turns the bar end, field and cap black and puts the cursor after the
        // last character.
        pointerEnters(s->findChild<QWidget *>(enterBy + QStringLiteral("_%1").arg(row)));
        QCOMPARE(bar->gradientEnd(), kBlack);
        QCOMPARE(field->background(), kBlack);
        QCOMPARE(cap->background(), kBlack);
        QCOMPARE(field->cursorPosition(), field->text().size());

        // Leaving the frame alone brings all three back to dark red.
        pointerLeaves(frame);
        QCOMPARE(bar->gradientEnd(), kDarkRed);
        QCOMPARE(field->background(), kDarkRed);
        QCOMPARE(cap->background(), kDarkRed);
    }

    void choices_markTheStoredValueOnOpening_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("setting");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("choices");
        QTest::addColumn<QList<int>>("marked");
        // Setting 5 holds the result style, and "1" marks podium, label 1. Labels 2 and 3 form the
        // board row.
        QTest::newRow("result style default podium") << "raceoptions3" << 5 << "1" << 2 << QList<int>{1};
        QTest::newRow("board classic, by place")
            << "raceoptions3" << int(setting::BoardLayout) << "1" << 4 << QList<int>{1, 3};
        // Any BoardLayout value but "1" marks classic, label 2, while label 1 comes from the
        // default result style.
        QTest::newRow("board: anything but 1 is classic")
            << "raceoptions3" << int(setting::BoardLayout) << "7" << 4 << QList<int>{1, 2};
        QTest::newRow("sound on") << "soundsetup" << 6 << "0" << 2 << QList<int>{0};
        // A value that is neither choice reads as the default, on, but stays stored as "x".
        QTest::newRow("sound garbage reads as its default, on") << "soundsetup" << 6 << "x" << 2 << QList<int>{0};
        // Setting 7 is auto change, and anything but "0" marks off, label 1. Label 3 comes from
        // setting 13's default.
        QTest::newRow("auto change: any value but 0 is off") << "grafiksetup" << 7 << "5" << 4 << QList<int>{1, 3};
        QTest::newRow("transparent yes") << "grafiksetup" << 13 << "0" << 4 << QList<int>{0, 2};
    }
    void choices_markTheStoredValueOnOpening()
    {
        QFETCH(QString, screen);
        QFETCH(int, setting);
        QFETCH(QString, value);
        QFETCH(int, choices);
        QFETCH(QList<int>, marked);
        configform().setupdata[setting] = value;
        Screen *s = m_world->open(screen);
        QCOMPARE(markedChoices(s, choices), marked);
        // Opening shows; it never changes the setting.
        QCOMPARE(configform().setupdata[setting], value);
    }

    // Every choice row of the setup screens: the chosen value looks unlike
    // the others (its fill clearly apart, not black beside dark red), the
    // look moves with each click, and both looks read at 4.5 : 1 or more,
    // by the colours painted with and by the pixels drawn. Toggles (the
    // announcement groups) flip on their own; the other rows keep one
    // chosen value.
    void choiceRows_chosenLooksChosenAndFollowsTheClick_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<bool>("toggles");
        const QStringList firstPair{"optionlabel1_0", "optionlabel1_1"};
        const QStringList secondPair{"optionlabel1_2", "optionlabel1_3"};
        QTest::newRow("race options: list / podium") << "raceoptions3" << firstPair << false;
        QTest::newRow("race options: board classic / by place") << "raceoptions3" << secondPair << false;
        QTest::newRow("sound: play sound on / off") << "soundsetup" << firstPair << false;
        QTest::newRow("sound: announcements on / off") << "soundsetup" << secondPair << false;
        QTest::newRow("sound: positions off / 1 / 2 / 5")
            << "soundsetup"
            << QStringList{"speechPositions0", "speechPositions1", "speechPositions2", "speechPositions5"} << false;
        QTest::newRow("sound: announcement groups")
            << "soundsetup" << QStringList{"speechGroup0", "speechGroup1", "speechGroup2", "speechGroup3"} << true;
        QTest::newRow("graphic: auto change on / off") << "grafiksetup" << firstPair << false;
        QTest::newRow("graphic: transparent yes / no") << "grafiksetup" << secondPair << false;
        QTest::newRow("live timing on / off") << "livesetup" << firstPair << false;
    }
    void choiceRows_chosenLooksChosenAndFollowsTheClick()
    {
        QFETCH(QString, screen);
        QFETCH(QStringList, labels);
        QFETCH(bool, toggles);
        Screen *s = m_world->open(screen);
        QVERIFY(s);
        QVector<HoverLabel *> row;
        for (const QString &name : std::as_const(labels)) {
            row.append(control<HoverLabel>(s, name));
            QVERIFY2(row.last(), qPrintable(name));
            // A value with text, shown: its contrast is measured below.
            QVERIFY(row.last()->isVisible() && !row.last()->text().isEmpty());
        }
        // The looks the row must show: one pair of fill and text colours for the chosen value and
        // one for the others.
        const auto chosenLook = qMakePair(OptionRow::chosenColor(), OptionRow::chosenTextColor());
        const auto unchosenLook = qMakePair(OptionRow::unchosenColor(), OptionRow::unchosenTextColor());
        QVERIFY(chosenLook.first != unchosenLook.first && chosenLook.second != unchosenLook.second);
        // Told apart at a glance: the fills themselves differ in brightness.
        QVERIFY(colourContrast(chosenLook.first, unchosenLook.first) >= 3.0);

        QVector<bool> expected(row.size());
        for (int i = 0; i < row.size(); ++i)
            expected[i] = lookOf(row[i]) == chosenLook;
        // Each value clicked in turn (toggles twice: on and off again).
        const int clicks = toggles ? 2 * row.size() : row.size();
        for (int k = 0; k < clicks; ++k) {
            // Clicks go from the last label to the first and wrap, so four labels give 3, 2, 1, 0,
            // and a toggle row then repeats 3, 2, 1, 0.
            const int clicked = (row.size() - 1 - k % row.size());
            QTest::mouseClick(row[clicked], Qt::LeftButton);
            if (toggles)
                expected[clicked] = !expected[clicked];
            else
                for (int i = 0; i < row.size(); ++i)
                    expected[i] = i == clicked;
            for (int i = 0; i < row.size(); ++i) {
                const QString where = labels[i] + QStringLiteral(" after clicking ") + labels[clicked];
                QVERIFY2(lookOf(row[i]) == (expected[i] ? chosenLook : unchosenLook), qPrintable(where));
                const double painted = colourContrast(row[i]->background(), row[i]->foreground());
                QVERIFY2(painted >= 4.5, qPrintable(where + QStringLiteral(": %1 : 1").arg(painted)));
                // Measures the rendered pixels of the label, so a paint that ignores the set
                // colours still fails.
                const double drawn = zvtscreens::textContrast(row[i]->grab().toImage());
                QVERIFY2(drawn >= 4.5, qPrintable(where + QStringLiteral(": drawn at %1 : 1").arg(drawn)));
            }
        }
        // A choice row ends with exactly one value chosen.
        if (!toggles)
            QCOMPARE(std::count(expected.cbegin(), expected.cend(), true), 1);
    }

    void resultStyle_listStoresZeroAndReopensMarked()
    {
        Screen *s = m_world->open(QStringLiteral("raceoptions3"));
        // A fresh world marks podium, so clicking list is a real change.
        QCOMPARE(markedChoices(s, 2), QList<int>{1});
        QTest::mouseClick(control<HoverLabel>(s, "optionlabel1_0"), Qt::LeftButton);
        QCOMPARE(configform().setupdata[5], QString("0"));
        // The hidden value field of the row follows the choice.
        QCOMPARE(control<TextField>(s, "sevText1_0")->text(), QString("0"));
        QCOMPARE(markedChoices(s, 2), QList<int>{0});
        QCOMPARE(m_world->sound.calls.size(), 1);
        QVERIFY(m_world->sound.calls[0].first.endsWith("hover_b1.wav"));
        QCOMPARE(m_world->sound.calls[0].second, QString("MyWAVE_101"));
        QVERIFY(m_world->leave(s, "racesetup"));
        QCOMPARE(ConfigWorld::settingsLine(5), QString("0"));

        QTRY_VERIFY(!screens().find("raceoptions3"));
        Screen *again = m_world->open(QStringLiteral("raceoptions3"));
        QCOMPARE(markedChoices(again, 2), QList<int>{0});
    }

    void boardLayout_byPlaceIsSavedInLine24AndClassicIsTheDefault()
    {
        // A fresh world stores "0", classic.
        QCOMPARE(configform().setupdata[setting::BoardLayout], QString("0"));
        Screen *s = m_world->open(QStringLiteral("raceoptions3"));
        QCOMPARE(control<HoverLabel>(s, "optionlabel1_2")->text(), QString("CLASSIC"));
        QCOMPARE(control<HoverLabel>(s, "optionlabel1_3")->text(), QString("BY PLACE"));
        QTest::mouseClick(control<HoverLabel>(s, "optionlabel1_3"), Qt::LeftButton);
        QCOMPARE(configform().setupdata[setting::BoardLayout], QString("1"));
        QCOMPARE(configform().setupdata[setting::ResultLayout], QString("1")); // the other row untouched
        QVERIFY(m_world->leave(s, "racesetup"));
        QCOMPARE(ConfigWorld::settingsLine(setting::BoardLayout), QString("1"));
    }

    void soundOff_isSilentAndReopensOff()
    {
        Screen *s = m_world->open(QStringLiteral("soundsetup"));
        QCOMPARE(control<GradientButton>(s, "roLabel4")->caption(), QString(" SOUND SETUP"));
        QTest::mouseClick(control<HoverLabel>(s, "optionlabel1_1"), Qt::LeftButton);
        // Setting 6 "1" means sound off, and this click itself is silent, since the sound plays
        // after the change.
        QCOMPARE(configform().setupdata[6], QString("1"));
        QVERIFY(m_world->sound.calls.isEmpty());
        QVERIFY(m_world->leave(s, "setupmenue"));
        QCOMPARE(ConfigWorld::settingsLine(6), QString("1"));
        // Any sound is silent while setting 6 is "1".
        playsound(QStringLiteral("plop.wav"), 101);
        QVERIFY(m_world->sound.calls.isEmpty());

        QTRY_VERIFY(!screens().find("soundsetup"));
        Screen *again = m_world->open(QStringLiteral("soundsetup"));
        QCOMPARE(markedChoices(again, 2), QList<int>{1});
        // Switching back on is heard: the click sound comes after the change.
        QTest::mouseClick(control<HoverLabel>(again, "optionlabel1_0"), Qt::LeftButton);
        QCOMPARE(configform().setupdata[6], QString("0"));
        QCOMPARE(m_world->sound.calls.size(), 1);
    }

    void interval_takesEffectAtTheNextRotationTickAndHoldsSixCharacters()
    {
        // The timer counts milliseconds while setting 8 holds seconds, so 30 seconds starts as
        // 30000.
        StartScreen start;
        start.Timer1.setInterval(30000);
        Screen *s = m_world->open(QStringLiteral("grafiksetup"));
        auto *field = control<TextField>(s, "sevText1_1");
        QCOMPARE(field->text(), QString("30"));
        typeInto(field, "45");
        QCOMPARE(configform().setupdata[8], QString("45"));
        // Typing changes the setting only. The timer takes it at the next rotation, 45 seconds
        // giving 45000.
        QCOMPARE(start.Timer1.interval(), 30000);
        start.rotateBackground();
        QCOMPARE(start.Timer1.interval(), 45000);

        // The field holds at most six characters, so the seventh digit is dropped.
        typeInto(field, "1234567");
        QCOMPARE(configform().setupdata[8], QString("123456"));

        // Automatic change off: the rotation leaves everything as it is.
        typeInto(field, "60");
        QTest::mouseClick(control<HoverLabel>(s, "optionlabel1_1"), Qt::LeftButton);
        QCOMPARE(configform().setupdata[7], QString("1"));
        start.rotateBackground();
        // With auto change off (setting 7 "1"), the rotation leaves the timer at 45000 although
        // the setting is now 60.
        QCOMPARE(start.Timer1.interval(), 45000);
    }

    void transparencyYes_writesZeroToLine13()
    {
        Screen *s = m_world->open(QStringLiteral("grafiksetup"));
        // A fresh world marks auto change on (0) and transparent no (3).
        QCOMPARE(markedChoices(s, 4), (QList<int>{0, 3}));
        QTest::mouseClick(control<HoverLabel>(s, "optionlabel1_2"), Qt::LeftButton);
        QCOMPARE(configform().setupdata[13], QString("0"));
        QCOMPARE(control<TextField>(s, "sevText1_2")->text(), QString("0"));
        // The other row keeps its mark.
        QCOMPARE(markedChoices(s, 4), (QList<int>{0, 2}));
        QVERIFY(m_world->leave(s, "setupmenue"));
        QCOMPARE(ConfigWorld::settingsLine(13), QString("0"));
        QCOMPARE(ConfigWorld::settingsLine(7), QString("0"));
    }

    void leaving_fadesOutFrom230BeforeTheMenuOpens()
    {
        Screen *s = m_world->open(QStringLiteral("raceoptions2"));
        QVector<int> seen;
        bool menuSeenDuringFade = false;
        // Called at each fade step with the opacity, and it records whether the menu exists yet.
        s->onOpacity = [&](int v) {
            seen << v;
            menuSeenDuringFade |= screens().find("racesetup") != nullptr;
        };
        QVERIFY(m_world->leave(s, "racesetup"));
        QCOMPARE(seen.first(), 230);
        QCOMPARE(seen.last(), 5);
        // The menu appears only after the fade, which runs from 230 down to 5, and setup.dat is
        // saved by then.
        QVERIFY(!menuSeenDuringFade);
        QVERIFY(QFile::exists(settingsPath()));
    }

    void savingFails_isReportedNotSwallowed()
    {
        // A folder where setup.dat belongs cannot be replaced by a file.
        QVERIFY(QDir().mkpath(settingsPath()));
        Screen *s = m_world->open(QStringLiteral("soundsetup"));
        QVERIFY(m_world->leave(s, "setupmenue"));
        // The failure is told through temp21, whose caption starts with the file name and a tab.
        QVERIFY(tempform().temp21.caption.startsWith(QStringLiteral("SETUP.DAT\t")));
    }

    void focusLeavingTheScreen_bringsItToTheFrontAgain()
    {
        // A second widget on the host that takes focus away from the screen.
        auto *other = new QLineEdit(&m_world->host);
        other->show();
        Screen *s = m_world->open(QStringLiteral("raceoptions1"));
        m_world->host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_world->host));
        auto *field = control<TextField>(s, "sevText1_0");
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        other->raise();
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        // The screen must be the last child again, which puts it on top of the host's other
        // children.
        QCOMPARE(m_world->host.children().last(), s);
    }

private:
    ConfigWorld *m_world = nullptr;
};

QTEST_MAIN(TestOptionScreens)
#include "test_optionscreens.moc"
