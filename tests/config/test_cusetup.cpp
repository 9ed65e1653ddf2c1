/*
 * Tests the control-unit search screen "cusetup" against a fake serial port. Each test opens the
 * screen in a fresh ConfigWorld, may click SEARCH CU, and then checks the slot captions and
 * colours, the eight question marks, the buttons and the sounds. FakeSearchPort opens only the COM
 * numbers in its answers map and calls onOpen at every open, so a test can sample the screen while
 * the search loop runs. MarkWatchingSound samples it at every sound in the same way. init installs
 * the fake as configform().MSComm1, and cleanup removes it and empties its map and callback.
 */
#include "config/cusetup.h"
#include "configtestsupport.h"
#include "culink/portservice.h"
#include "culink/searchcu.h"

#include <QMap>

using namespace zvt;
using namespace zvttest;

namespace {
// The search port: COM numbers that exist answer the poll with a fixed
// text; others cannot be opened. Each open records what the screen showed.
class FakeSearchPort : public PortService {
public:
    // A COM number absent from this map makes open fail.
    QMap<int, QByteArray> answers; // COM number -> answer to a poll
    // Called at the start of every open, before the COM number is checked, so it also fires for
    // ports that then fail.
    std::function<void()> onOpen;

    void setComNumber(int com) override { m_com = com; }
    int comNumber() const override { return m_com; }
    bool open() override
    {
        if (onOpen)
            onOpen();
        // A missing number is reported through lastError as code 8002, "Invalid port number", and
        // the port stays closed.
        if (!answers.contains(m_com)) {
            m_error = {8002, QStringLiteral("Invalid port number")};
            return false;
        }
        m_open = true;
        return true;
    }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    bool write(const QByteArray &) override
    {
        // A write on an open port queues that port's whole answer. readAll hands it over once and
        // leaves nothing pending, so each poll is answered exactly once.
        m_pending = m_open ? answers.value(m_com) : QByteArray();
        return m_open;
    }
    QByteArray readAll() override { return std::exchange(m_pending, QByteArray()); }
    Error lastError() const override { return m_error; }

private:
    // COM 1 until setComNumber is called.
    int m_com = 1;
    bool m_open = false;
    QByteArray m_pending;
    Error m_error;
};

// Which of the eight question marks are visible, as "1" and "0".
QString marks(Screen *s)
{
    // Builds eight characters, where character i-1 is '1' when question mark i is visible, so
    // "01111111" means only the first mark is hidden.
    QString out;
    for (int i = 1; i <= 8; ++i)
        out += control<QWidget>(s, QStringLiteral("fragezeichen_%1").arg(i))->isVisible() ? '1' : '0';
    return out;
}

// Records, at every sound, which question marks the screen shows.
class MarkWatchingSound : public RecordingSound {
public:
    Screen *screen = nullptr;
    QStringList seen; // "file:marks"
    void play(const QString &path, const QString &channel) override
    {
        RecordingSound::play(path, channel);
        // Each entry is the sound file's name plus the marks at that moment, such as
        // "click_a1.wav:01111111".
        seen << QFileInfo(path).fileName() + QLatin1Char(':') + (screen ? marks(screen) : QString());
    }
};
}

class TestCuSetup : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Each test gets a new world, so the data folder is empty and the screens are registered
        // again. Texts 5, 33 and 60 feed the back button, the title and the search button.
        m_world = new ConfigWorld;
        writeLanguageFile(QStringLiteral("english.lan"), {{5, "TECH MENU"}, {33, "CONTROL UNIT"}, {60, "SEARCH CU"}});
        loadlanguage();
        // The search reaches the port through configform().MSComm1, so the fake must be in place
        // before any search runs.
        configform().MSComm1 = &m_port;
    }
    void cleanup()
    {
        delete m_world;
        // m_port is a member that lives across tests, so its pointer, answers and callback are all
        // cleared here.
        configform().MSComm1 = nullptr;
        m_port.answers.clear();
        m_port.onOpen = nullptr;
    }

    void opening_showsSlotsFromTheLastSearchAndMarksItselfActive()
    {
        // Slot 1 is filled before opening, which shows that the screen shows the last search from
        // configform instead of searching on its own.
        configform().cuslots[1].custVisible = true;
        configform().cuslots[1].cust.caption = QStringLiteral("PORT 03  CU");
        Screen *s = m_world->open(QStringLiteral("cusetup"));
        QCOMPARE(tempform().cusetupactive.caption, QString("JA"));
        QCOMPARE(control<GradientButton>(s, "roLabel4")->caption(), QString("CONTROL UNIT "));
        QCOMPARE(control<GradientButton>(s, "command1")->caption(), QString("SEARCH CU"));
        QCOMPARE(control<GradientButton>(s, "command10")->caption(), QString("TECH MENU"));
        QCOMPARE(marks(s), QString("00000000"));
        QCOMPARE(control<HoverLabel>(s, "caption_1")->text(), QString("PORT 03  CU"));
        QCOMPARE(control<HoverLabel>(s, "caption_2")->text(), QString("NOT AVAILABLE"));
        QCOMPARE(control<QLabel>(s, "number_8")->text(), QString("#8"));
        // The eight slots, four to a row.
        QCOMPARE(control<QWidget>(s, "slot_5")->geometry(), QRect(176, 400, 185, 177));
        QCOMPARE(control<QWidget>(s, "slot_4")->geometry().topLeft(), QPoint(752, 216));
    }

    void searchWithOneCuOnCom3_fillsSlotOneOnGrey()
    {
        // COM 1 opens but answers nothing, and COM 3 answers, so only one slot is expected to
        // fill.
        m_port.answers = {{1, ""}, {3, "?:0123456789$"}};
        Screen *s = m_world->open(QStringLiteral("cusetup"));
        auto *search = control<GradientButton>(s, "command1");
        auto *back = control<GradientButton>(s, "command10");
        QStringList duringSearch;
        qint64 sleptAtClick = 0;
        bool first = true;
        // The first open records how long was slept since the click and the marks at that moment.
        // Every open records whether search and back are enabled, as two digits.
        m_port.onOpen = [&] {
            if (first)
                duringSearch << QString::number(m_world->clock.slept() - sleptAtClick) << marks(s);
            first = false;
            duringSearch << QString("%1%2").arg(search->isEnabled()).arg(back->isEnabled());
        };
        // Taken just before the click, so waits during opening and fading are not counted.
        sleptAtClick = m_world->clock.slept();
        QTest::mouseClick(search, Qt::LeftButton);

        // 200 ms wait, all marks up, then both buttons disabled for all 16 ports.
        QCOMPARE(duringSearch.mid(0, 2), (QStringList{"200", "11111111"}));
        // Sixteen opens, one for each COM number tried, all with both buttons disabled.
        QCOMPARE(duringSearch.mid(2), QStringList(16, "00"));
        // cuports holds the number of devices found, as text.
        QCOMPARE(configform().cuports, QString("1"));
        auto *strip1 = control<HoverLabel>(s, "caption_1");
        QCOMPARE(strip1->text(), QString("PORT 03  CU"));
        QCOMPARE(strip1->background(), CuSetupScreen::foundColour());
        QCOMPARE(strip1->foreground(), QColor(Qt::white));
        for (int i = 2; i <= 8; ++i) {
            auto *strip = control<HoverLabel>(s, QStringLiteral("caption_%1").arg(i));
            QCOMPARE(strip->text(), QString("NOT AVAILABLE"));
            QCOMPARE(strip->background(), CuSetupScreen::missingColour());
            QCOMPARE(strip->foreground(), QColor(Qt::black)); // readable on the light strip
        }
        QCOMPARE(marks(s), QString("00000000"));
        QVERIFY(search->isEnabled() && back->isEnabled());
    }

    void searchFindingTwoDevices_hidesTheirMarksOneAfterTheOther()
    {
        // COM 7 opens and answers but fills no slot. COM 2 and COM 5 fill slots 1 and 2 in port
        // order, with different device labels.
        m_port.answers = {{2, "?#9"}, {5, "?:123"}, {7, "no answer"}};
        Screen *s = m_world->open(QStringLiteral("cusetup"));
        MarkWatchingSound watcher; // replaces the world's recorder
        watcher.screen = s;
        QTest::mouseClick(control<GradientButton>(s, "command1"), Qt::LeftButton);
        // Each device found plays a click with one more mark hidden, and the final plop still sees
        // marks 3 to 8. They are cleared only after it.
        QCOMPARE(watcher.seen, (QStringList{"click_a1.wav:01111111", "click_a1.wav:00111111",
                                            "plop.wav:00111111"}));
        QCOMPARE(marks(s), QString("00000000"));
        QCOMPARE(control<HoverLabel>(s, "caption_1")->text(), QString("PORT 02  RZ"));
        QCOMPARE(control<HoverLabel>(s, "caption_2")->text(), QString("PORT 05  CU"));
        QCOMPARE(control<HoverLabel>(s, "caption_3")->text(), QString("NOT AVAILABLE"));
    }

    void searchFindingNothing_readsNotAvailableEverywhere()
    {
        // A slot left over from an earlier search must be overwritten by a search that finds
        // nothing.
        configform().cuslots[1].custVisible = true;
        configform().cuslots[1].cust.caption = QStringLiteral("PORT 03  CU");
        Screen *s = m_world->open(QStringLiteral("cusetup"));
        QTest::mouseClick(control<GradientButton>(s, "command1"), Qt::LeftButton);
        // The map is empty, so every open fails and the count is "0".
        QCOMPARE(configform().cuports, QString("0"));
        for (int i = 1; i <= 8; ++i)
            QCOMPARE(control<HoverLabel>(s, QStringLiteral("caption_%1").arg(i))->text(), QString("NOT AVAILABLE"));
        QCOMPARE(marks(s), QString("00000000"));
    }

    void leavingWithTechMenu_endsTheFeedback()
    {
        m_port.answers = {{3, "?:1"}};
        Screen *s = m_world->open(QStringLiteral("cusetup"));
        QVERIFY(m_world->leave(s, QStringLiteral("setupmenue")));
        QCOMPARE(tempform().cusetupactive.caption, QString());
        // Leaving saves nothing: this screen has no settings.
        QVERIFY(!QFile::exists(settingsPath()));
        QTRY_VERIFY(!screens().find("cusetup"));

        // Once the screen is gone, searchcu still finds the device but plays only the plop,
        // without the per-device clicks.
        m_world->sound.calls.clear();
        searchcu();
        QCOMPARE(configform().cuports, QString("1"));
        QCOMPARE(m_world->sound.calls.size(), 1);
        QVERIFY(m_world->sound.calls[0].first.endsWith("plop.wav"));
    }

private:
    // Created in init and deleted in cleanup.
    ConfigWorld *m_world = nullptr;
    FakeSearchPort m_port;
};

// QTEST_MAIN because the screens are real widgets shown on a host window.
QTEST_MAIN(TestCuSetup)
#include "test_cusetup.moc"
