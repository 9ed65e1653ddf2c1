/*
 * Tests the screen layer: the manager that builds screens by name, lays them out scaled from
 * design units, computes their visible region and fades them in and out, plus caption shrinking
 * and the option row control. DemoScreen and ContainerOnly are registered in init on a fresh host
 * widget and dropped in cleanup, so each test starts with no screen built. Positions are given in
 * design units of which 15 make one pixel at 1024x768; x is then scaled by width/1024 and y by
 * height/768. The option row tests tie a row of controls to one entry of configform().setupdata.
 */
#include "shell/controls.h"
#include "shell/fadecover.h"
#include "shell/holders.h"
#include "shell/optionrow.h"
#include "shell/screen.h"
#include "shell/screenmanager.h"
#include "testsupport.h"

#include <QFrame>
#include <QtTest>

using namespace zvt;

namespace {
// A screen with a button, a hidden label, a line and a container holding a field.
class DemoScreen : public Screen {
public:
    // In design units the button sits at 2760,2400, i.e. 184,160 on a 1024x768 screen; the hidden
    // label lands at 10,10 and the container at 512,512.
    explicit DemoScreen(QWidget *host) : Screen(QStringLiteral("demo"), host)
    {
        button = new GradientButton(this);
        place(button, 2760, 2400, 2780, 740);
        setDesignFont(button, QStringLiteral("Arial"), 12);
        hidden = new HoverLabel(this);
        place(hidden, 150, 150, 300, 150);
        // Hidden, yet its area still counts in the visible region.
        hidden->hide();
        line = new LineControl(this);
        // A line across the full width at design y 7500, pixel 500 at height 768.
        line->setPoints(0, 7500, 15360, 7500);
        container = new QFrame(this);
        place(container, 7680, 7680, 3000, 1500);
        // Nested in the container, to check that scaling reaches inner controls and that the
        // region leaves them out.
        inner = new TextField(container);
        place(inner, 150, 150, 1500, 450);
    }
    // Counters the tests read to see fillCaptions ran once on show and afterFadeIn ran when the
    // fade finished.
    void fillCaptions() override { ++captionFills; }
    void afterFadeIn() override { ++ticks; }
    GradientButton *button;
    HoverLabel *hidden;
    LineControl *line;
    QFrame *container;
    TextField *inner;
    int captionFills = 0;
    int ticks = 0;
};

// Only a container holding two buttons, so its region must be the box alone.
class ContainerOnly : public Screen {
public:
    explicit ContainerOnly(QWidget *host) : Screen(QStringLiteral("boxed"), host)
    {
        box = new QFrame(this);
        place(box, 1500, 1500, 4500, 3000);
        auto *a = new GradientButton(box);
        place(a, 0, 0, 1500, 750);
        auto *b = new GradientButton(box);
        place(b, 1500, 1500, 1500, 750);
    }
    QFrame *box;
};
}

class TestScreens : public QObject {
    Q_OBJECT
    QWidget *host = nullptr;
private slots:
    void captionTooLong_drawnSmallerUntilItFits_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("shrinks");
        QTest::newRow("fits") << "TRAINING" << false;
        QTest::newRow("too long") << "ENTRENAMIENTO" << true;
        QTest::newRow("too long for two lines") << "SIEGERPODEST SIEGERPODEST SIEGERPODEST" << true;
    }
    void captionTooLong_drawnSmallerUntilItFits()
    {
        QFETCH(QString, caption);
        QFETCH(bool, shrinks);
        // Each widget type is checked at 150x40 with 18 pt bold; unique_ptr deletes the parentless
        // widget at the end of each pass.
        for (QWidget *w : std::initializer_list<QWidget *>{new GradientButton, new HoverLabel}) {
            std::unique_ptr<QWidget> owner(w);
            w->resize(150, 40);
            setDesignFont(w, QStringLiteral("Arial"), 18, true);
            if (auto *b = qobject_cast<GradientButton *>(w))
                b->setCaption(caption);
            else
                static_cast<HoverLabel *>(w)->setText(caption);
            const QFont drawn = captionFont(w);
            // The drawn font is smaller only when the caption would not fit at the set size.
            QCOMPARE(drawn.pixelSize() < w->font().pixelSize(), shrinks);
            QString text;
            int flags = 0;
            QVERIFY(shownCaption(w, &text, &flags));
            QVERIFY(textFits(drawn, text, w->rect(), flags));
            // When nothing shrinks, the caption must already fit in the widget's own font.
            QVERIFY(shrinks || textFits(w->font(), text, w->rect(), flags));
        }
    }

    // Runs before every test, including the caption one, giving each a new host and the two screen
    // factories.
    void init()
    {
        host = new QWidget;
        screens().setHost(host);
        screens().registerScreen("demo", [](QWidget *h) { return new DemoScreen(h); });
        screens().registerScreen("boxed", [](QWidget *h) { return new ContainerOnly(h); });
    }
    void cleanup()
    {
        // The manager is reset while the host, which was handed to every screen it built, still
        // exists.
        screens().reset();
        delete host;
    }

    void layout_scalesPositionsAndFontsOnlyFromHeight1024_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<QRect>("button");
        QTest::addColumn<int>("fontPx");
        QTest::addColumn<QLine>("line");
        // 12 pt at 96 dpi is 16 px
        QTest::newRow("1024x768") << 1024 << 768 << QRect(184, 160, 185, 49) << 16 << QLine(0, 500, 1024, 500);
        QTest::newRow("1280x800") << 1280 << 800 << QRect(230, 167, 232, 51) << 16 << QLine(0, 521, 1280, 521);
        QTest::newRow("1280x1024") << 1280 << 1024 << QRect(230, 213, 232, 66) << 21 << QLine(0, 667, 1280, 667);
    }
    void layout_scalesPositionsAndFontsOnlyFromHeight1024()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(QRect, button);
        QFETCH(int, fontPx);
        QFETCH(QLine, line);
        screens().setScreenSize(w, h);
        host->resize(w, h);
        auto *s = static_cast<DemoScreen *>(screens().lookup("demo"));
        screens().layoutform("demo");
        QCOMPARE(s->button->geometry(), button);
        QCOMPARE(s->button->font().pixelSize(), fontPx);
        QCOMPARE(s->line->line(), line);
        // Controls inside containers are scaled too.
        QCOMPARE(s->inner->geometry().width(), qRound(100 * w / 1024.0));
        // Laying out again does not scale twice.
        screens().layoutform("demo");
        QCOMPARE(s->button->geometry(), button);
        // An unknown screen name must simply be ignored.
        screens().layoutform("nosuchscreen");
    }

    void region_countsHiddenControlsButNotLinesOrInnerControls()
    {
        screens().setScreenSize(1024, 768);
        host->resize(1024, 768);
        auto *s = static_cast<DemoScreen *>(screens().lookup("demo"));
        screens().layoutform("demo");
        // The region joins the rectangles of the screen's direct controls, hidden or not; the line
        // and the controls inside the container add nothing.
        const QRegion r = visibleRegion(s);
        QVERIFY(r.contains(QPoint(15, 15)));          // hidden label keeps its area
        QVERIFY(r.contains(QPoint(200, 170)));        // button
        QVERIFY(!r.contains(QPoint(100, 500)));       // line adds nothing
        QVERIFY(r.contains(QPoint(520, 520)));        // the container
        QVERIFY(!r.contains(QPoint(900, 700)));       // background
        // Three rectangles: the hidden label, the button and the container.
        QCOMPARE(r.rectCount(), 3);

        auto *boxed = static_cast<ContainerOnly *>(screens().lookup("boxed"));
        screens().layoutform("boxed");
        // The box at 1500,1500 with size 4500x3000 is 100,100,300,200 in pixels; its two inner
        // buttons add nothing.
        QCOMPARE(visibleRegion(boxed), QRegion(QRect(100, 100, 300, 200)));
    }

    void fadeSequences_matchTheTable()
    {
        // Steps of 15 from 0 stop at the last value not above the target, so 0 to 225 is 16 values
        // for 230, while 240 and 255 are reached exactly (255 in 18 values, or 52 values in steps
        // of 5).
        const QVector<int> common = fadeSequence(0, 230, 15, true);
        QCOMPARE(common.size(), 16);
        QCOMPARE(common.last(), 225);
        QCOMPARE(fadeSequence(0, 240, 15, true).last(), 240);
        QCOMPARE(fadeSequence(0, 255, 15, true).last(), 255);
        QCOMPARE(fadeSequence(0, 255, 15, true).size(), 18);
        const QVector<int> out230 = fadeSequence(230, 0, 15, false);
        QCOMPARE(out230.first(), 230);
        // From 230, fifteen steps of 15 end at 5 because 0 is not reached exactly; from 240 or 255
        // the fade reaches 0.
        QCOMPARE(out230.last(), 5);
        QCOMPARE(fadeSequence(240, 0, 15, false).last(), 0);
        QCOMPARE(fadeSequence(255, 0, 15, false).last(), 0);
        QCOMPARE(fadeSequence(0, 255, 5, true).size(), 52);
    }

    void opening_runsTheSequenceAndFadesOnFirstTick()
    {
        // With the manual clock the fade's sleeps are counted instead of waited out.
        zvttest::ScopedManualClock clock;
        screens().setScreenSize(1024, 768);
        host->resize(1024, 768);
        auto *s = static_cast<DemoScreen *>(screens().show("demo"));
        QVERIFY(s);
        QCOMPARE(s->opacity(), 0);
        QCOMPARE(s->captionFills, 1);
        QVERIFY(s->isTopmost());
        QCOMPARE(s->geometry(), QRect(0, 0, 1024, 768));
        // Nothing of it is drawn or takes a click until it fades in.
        QVERIFY(!s->drawnLive());
        // An empty mask keeps the screen from taking clicks before it fades in.
        QVERIFY(!s->mask().intersects(s->rect()));
        QVector<int> seen;
        QVector<bool> covered;
        // Records every opacity step and whether a FadeCover existed at that moment.
        s->onOpacity = [&](int v) {
            seen.append(v);
            covered.append(host->findChild<FadeCover *>() != nullptr);
        };
        // QTRY_COMPARE spins the event loop until afterFadeIn has run once.
        QTRY_COMPARE(s->ticks, 1);
        QCOMPARE(seen, fadeSequence(0, 230, 15, true));
        // 160 of sleep counted by the manual clock across the 16 steps.
        QCOMPARE(clock.slept(), 160);
        // A picture of it is drawn during the fade (none at 0); then the
        // screen draws itself, its mask holding its controls.
        QVERIFY(!covered.first());
        QVERIFY(std::all_of(covered.begin() + 1, covered.end(), [](bool c) { return c; }));
        QVERIFY(s->drawnLive());
        QCOMPARE(s->opacity(), 225);
        // The cover goes away later through the event loop, hence the QTRY wait.
        QTRY_VERIFY(!host->findChild<FadeCover *>());
        QVERIFY(s->mask().contains(QPoint(200, 170)));
        QVERIFY(!s->mask().contains(QPoint(900, 700)));

        // Leaving fades out from 230 to 5 and shows the target.
        seen.clear();
        // leaveTo fades out, builds the target screen and drops this one.
        s->leaveTo("boxed");
        QCOMPARE(seen.first(), 230);
        QCOMPARE(seen.last(), 5);
        QVERIFY(!s->drawnLive()); // a fade-out ends hidden, though it stops at 5
        QVERIFY(screens().find("boxed"));
        QVERIFY(!screens().find("demo"));
    }

    void programmed_opensScreensWithoutTopmost()
    {
        // In programmed mode screens open without being topmost; show returns null for a name
        // never registered.
        screens().setProgrammed(true);
        auto *s = screens().show("demo");
        QVERIFY(!s->isTopmost());
        QVERIFY(!screens().show("unknown"));
    }

    void optionRow_clickTwiceKeepsSettingAndPlaysTwice()
    {
        zvttest::TempAppData app;
        zvttest::RecordingSound sound;
        QWidget w;
        auto *bar = new GradientButton(&w);
        bar->setGradient(Qt::black, QColor(0x20, 0x40, 0x80));
        auto *frame = new HoverLabel(&w);
        auto *value = new TextField(&w);
        value->hide();
        auto *a = new HoverLabel(&w);
        auto *b = new HoverLabel(&w);
        // setupdata[5] holds "1", so choice b, index 1, opens as chosen.
        configform().setupdata[5] = "1";
        OptionRow row(5, bar, frame, value, {a, b});
        row.open();
        QCOMPARE(b->background(), QColor(0xF8, 0xDA, 0x2E)); // chosen: filled yellow
        QCOMPARE(a->background(), QColor(128, 0, 0));
        row.clickChoice(0);
        // Clicking the same choice twice keeps the setting at "0", yet a sound plays for each
        // click, giving two calls.
        row.clickChoice(0);
        QCOMPARE(configform().setupdata[5], QString("0"));
        QCOMPARE(value->text(), QString("0"));
        QCOMPARE(a->background(), QColor(0xF8, 0xDA, 0x2E));
        QCOMPARE(b->background(), QColor(128, 0, 0));
        QCOMPARE(sound.calls.size(), 2);
        QCOMPARE(sound.calls[1].second, QString("MyWAVE_101"));
        QVERIFY(sound.calls[1].first.endsWith("hover_b1.wav"));

        // Entering blackens the bar; leaving restores the row colour.
        row.enter();
        QCOMPARE(bar->gradientEnd(), QColor(Qt::black));
        row.leave();
        QCOMPARE(bar->gradientEnd(), QColor(0x20, 0x40, 0x80));
        QCOMPARE(value->background(), QColor(0x20, 0x40, 0x80));
    }

    void optionRow_typingCopiesIntoSetting()
    {
        zvttest::TempAppData app;
        QWidget w;
        auto *bar = new GradientButton(&w);
        auto *frame = new HoverLabel(&w);
        auto *value = new TextField(&w);
        value->setMaxLength(6);
        // With no choice list the row edits setupdata[8] through the text field, which opens
        // showing "30".
        OptionRow row(8, bar, frame, value);
        row.open();
        QCOMPARE(value->text(), QString("30"));
        value->setText("45");
        QCOMPARE(configform().setupdata[8], QString("45"));
        // The field's maximum length of 6 cuts "1234567" before it is copied, so the setting gets
        // "123456".
        value->setText("1234567");
        QCOMPARE(configform().setupdata[8], QString("123456"));
    }
};

QTEST_MAIN(TestScreens)
#include "test_screens.moc"
