/*
 * Tests the language screen "sprachauswahl". init writes three language files whose only text is
 * number 2, the main-menu title, copies the three flag pictures from the shipped data folder, and
 * catches every date text through setDateSink. Each test opens the screen, then hovers or clicks
 * flags or leaves, and checks the fixed captions, the current flag, the gold outline, the date
 * format, the sound, the loaded texts and setup.dat. setupdata[11] selects the language: "1"
 * German, "2" English, "3" Spanish, and a fresh world starts at "2".
 */
#include "config/languagescreen.h"
#include "configtestsupport.h"
#include "shell/format.h"

#include <QDate>
#include <QLabel>

using namespace zvt;
using namespace zvttest;

namespace {
// Null when no child of that name is a QLabel.
QLabel *label(Screen *s, const char *name)
{
    return control<QLabel>(s, QString::fromLatin1(name));
}

Picture *picture(Screen *s, const QString &name)
{
    return control<Picture>(s, name);
}
}

class TestLanguageScreen : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_world = new ConfigWorld;
        // Only text 2 is written, which is enough to tell which file is loaded when the stub menu
        // opens.
        writeLanguageFile(QStringLiteral("german.lan"), {{2, QStringLiteral("HAUPTMEN\u00DC")}});
        writeLanguageFile(QStringLiteral("english.lan"), {{2, QStringLiteral("MAIN MENU")}});
        writeLanguageFile(QStringLiteral("spanish.lan"), {{2, QStringLiteral("MEN\u00DA PRINCIPAL")}});
        QDir().mkpath(dataPath(QStringLiteral("_FLAGGEN")));
        for (const char *flag : {"germany.png", "united_kingdom.png", "spain.png"}) {
            const QString name = QStringLiteral("_FLAGGEN/") + QLatin1String(flag);
            // A QVERIFY failure returns from init, so a missing shipped flag stops the test before
            // it opens the screen.
            QVERIFY(QFile::copy(shippedDataFolder() + QLatin1Char('/') + name, dataPath(name)));
        }
        m_dates.clear();
        // Collects each date the screen pushes, so a test can check both the format and how many
        // were pushed.
        setDateSink([this](const ClockTexts &t) { m_dates << t.date; });
    }
    void cleanup()
    {
        // Unhooked before the world is deleted, so no date reaches the lambda that captures this
        // object.
        setDateSink(nullptr);
        delete m_world;
    }

    void opening_showsTheFixedCaptionsOfTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("instruction");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("flag");
        // These captions come fixed with the screen and not from the language files, which hold
        // only text 2.
        QTest::newRow("german") << "1" << QStringLiteral("FLAGGE ANKLICKEN UM DIE SPRACHE ZU \u00C4NDERN.")
                                << "AKTUELLE SPRACHE" << QStringLiteral("MEN\u00DC") << "germany.png";
        QTest::newRow("english") << "2" << "CLICK FLAG TO CHANGE THE LANGUAGE.." << "ACT. LANGUAGE" << "MENU"
                                 << "united_kingdom.png";
        QTest::newRow("spanish") << "3" << "BANDERA PARA HACER LA LENGUA PARA CAMBIAR." << "LENGUAJE ACTUAL"
                                 << "REDRO" << "spain.png";
        // A number with no language leaves the labels empty and shows no flag.
        QTest::newRow("unknown number") << "7" << "" << "" << "" << "";
    }
    void opening_showsTheFixedCaptionsOfTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, instruction);
        QFETCH(QString, current);
        QFETCH(QString, button);
        QFETCH(QString, flag);
        configform().setupdata[11] = language;
        Screen *s = m_world->open(QStringLiteral("sprachauswahl"));
        QVERIFY(s);
        QCOMPARE(label(s, "Label1")->text(), instruction);
        QCOMPARE(label(s, "Label2")->text(), current);
        QCOMPARE(control<GradientButton>(s, "command10")->caption(), button);
        Picture *current_flag = picture(s, "aktsprache");
        QCOMPARE(QFileInfo(current_flag->path()).fileName(), flag);
        QCOMPARE(current_flag->hasPicture(), !flag.isEmpty());
        // 10 points times the vertical scale, whatever the screen height.
        QCOMPARE(label(s, "Label1")->font().pixelSize(), 13);
        if (!flag.isEmpty()) {
            // The gold outline frames the flag of the language, 8 pixels around.
            auto *shape = control<QWidget>(s, "Shape2");
            const QWidget *f = picture(s, QStringLiteral("sprachflagge_") + language);
            // With a flag, the outline's corner sits 8 pixels up and left of the flag that belongs
            // to the language.
            QCOMPARE(shape->geometry().topLeft(), f->geometry().topLeft() - QPoint(8, 8));
            QVERIFY(shape->geometry().contains(f->geometry()));
        }
        // Opening pushes no date. Only a change of language does.
        QVERIFY(m_dates.isEmpty());
    }

    void pointerOverAFlag_movesTheOutlineToIt()
    {
        Screen *s = m_world->open(QStringLiteral("sprachauswahl"));
        auto *shape = control<QWidget>(s, "Shape2");
        Picture *german = picture(s, "sprachflagge_1");
        // Hovering moves the outline but selects nothing, so the default "2" stays.
        pointerEnters(german);
        QCOMPARE(shape->geometry().topLeft(), german->geometry().topLeft() - QPoint(8, 8));
        // Hovering changes nothing else.
        QCOMPARE(configform().setupdata[11], QString("2"));
    }

    void spanishFlag_setsCaptionsFlagAndDayFirstDate()
    {
        Screen *s = m_world->open(QStringLiteral("sprachauswahl"));
        QTest::mouseClick(picture(s, "sprachflagge_3"), Qt::LeftButton);
        QCOMPARE(configform().setupdata[11], QString("3"));
        QCOMPARE(label(s, "Label1")->text(), QString("BANDERA PARA HACER LA LENGUA PARA CAMBIAR."));
        QCOMPARE(label(s, "Label2")->text(), QString("LENGUAJE ACTUAL"));
        QCOMPARE(control<GradientButton>(s, "command10")->caption(), QString("REDRO"));
        QCOMPARE(QFileInfo(picture(s, "aktsprache")->path()).fileName(), QString("spain.png"));
        // Exactly one date is pushed, day first with dots.
        QCOMPARE(m_dates, QStringList{QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))});
        QCOMPARE(m_world->sound.calls.size(), 1);
        QVERIFY(m_world->sound.calls[0].first.endsWith("hover_b1.wav"));
        // The click sound plays on channel "MyWAVE_101".
        QCOMPARE(m_world->sound.calls[0].second, QString("MyWAVE_101"));
    }

    void englishFromGerman_switchesDateAtOnceAndMenuTextsAfterLeaving()
    {
        // German is set and loaded first, so the switch to English can be seen.
        configform().setupdata[11] = "1";
        loadlanguage();
        Screen *s = m_world->open(QStringLiteral("sprachauswahl"));
        QTest::mouseClick(picture(s, "sprachflagge_2"), Qt::LeftButton);
        // English dates are month first with slashes, and the change shows at once.
        QCOMPARE(m_dates, QStringList{QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"))});
        QCOMPARE(label(s, "Label2")->text(), QString("ACT. LANGUAGE"));
        // Other texts keep the language loaded until the screen is left.
        QCOMPARE(langtext(2), QStringLiteral("HAUPTMEN\u00DC"));
        // Nothing is saved before leaving.
        QVERIFY(!QFile::exists(settingsPath()));

        StubMenu *menu = m_world->leave(s, QStringLiteral("menue"));
        QVERIFY(menu);
        // The menu opened on leaving reads text 2 from english.lan, so leaving reloads the
        // language.
        QCOMPARE(menu->mainMenuText, QString("MAIN MENU"));
        QCOMPARE(ConfigWorld::settingsLine(11), QString("2"));
    }

    void sameFlagAgain_playsTheSoundAndChangesNothing()
    {
        Screen *s = m_world->open(QStringLiteral("sprachauswahl"));
        // Clicking the flag that is already current plays the sound and changes neither the
        // setting nor the captions.
        QTest::mouseClick(picture(s, "sprachflagge_2"), Qt::LeftButton);
        QCOMPARE(configform().setupdata[11], QString("2"));
        QCOMPARE(label(s, "Label1")->text(), QString("CLICK FLAG TO CHANGE THE LANGUAGE.."));
        QCOMPARE(m_world->sound.calls.size(), 1);
    }

    void leavingWithoutAClick_reloadsTheTextsAndSavesUnchanged()
    {
        configform().setupdata[11] = "3";
        Screen *s = m_world->open(QStringLiteral("sprachauswahl"));
        StubMenu *menu = m_world->leave(s, QStringLiteral("menue"));
        QVERIFY(menu);
        QCOMPARE(menu->mainMenuText, QStringLiteral("MEN\u00DA PRINCIPAL"));
        const TextReadResult file = readTextLines(settingsPath());
        // setup.dat holds setupdata from index 1 on, one value per line, so file line n is setting
        // n, and index 10 is setting 11.
        QCOMPARE(file.lines, configform().setupdata.values().mid(1));
        QCOMPARE(file.lines.at(10), QString("3"));
    }

private:
    ConfigWorld *m_world = nullptr;
    QStringList m_dates;
};

QTEST_MAIN(TestLanguageScreen)
#include "test_languagescreen.moc"
