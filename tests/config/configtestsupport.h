#pragma once
// Fixtures shared by the configuration screen tests.
#include "config/register.h"
#include "shell/controls.h"
#include "shell/datafolder.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/screen.h"
#include "shell/screenmanager.h"
#include "shell/textfile.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QMap>
#include <QEnterEvent>
#include <QtTest>

namespace zvttest {

// Stands in for a menu the configuration screens return to; remembers the
// language text 2 it saw when it opened.
class StubMenu : public zvt::Screen {
public:
    using zvt::Screen::Screen;
    QString mainMenuText;
protected:
    void fillCaptions() override { mainMenuText = zvt::langtext(2); }
};

// One test's world: a 1024 x 768 host, the config screens and stub menus
// registered, a fresh data folder, a manual clock and a sound recorder.
class ConfigWorld {
public:
    ConfigWorld()
    {
        host.resize(1024, 768);
        host.show();
        zvt::screens().setHost(&host);
        zvt::screens().setScreenSize(1024, 768);
        zvt::registerConfigScreens();
        for (const char *menu : {"menue", "setupmenue", "racesetup"}) {
            const QString name = QString::fromLatin1(menu);
            zvt::screens().registerScreen(name, [name](QWidget *h) { return new StubMenu(name, h); });
        }
    }
    ~ConfigWorld() { zvt::screens().reset(); }

    template <typename T = zvt::Screen>
    T *open(const QString &name)
    {
        zvt::Screen *s = zvt::screens().show(name);
        // Run the fade-in tick now rather than 10 ms later (the manual clock
        // makes the fade itself instant).
        if (s && s->Timer1.isActive()) {
            s->Timer1.start(0);
            QCoreApplication::processEvents();
        }
        return qobject_cast<T *>(s);
    }

    // Clicks the back button and checks that the screen went to its menu.
    StubMenu *leave(zvt::Screen *s, const QString &menu)
    {
        auto *back = s->findChild<zvt::GradientButton *>(QStringLiteral("command10"));
        if (!back)
            return nullptr;
        QTest::mouseClick(back, Qt::LeftButton);
        if (!s->isClosing())
            return nullptr;
        return dynamic_cast<StubMenu *>(zvt::screens().find(menu));
    }

    // Line n (1-based) of setup.dat as stored.
    static QString settingsLine(int n)
    {
        const zvt::TextReadResult r = zvt::readTextLines(zvt::settingsPath());
        return r.ok && n - 1 < r.lines.size() ? r.lines.at(n - 1) : QStringLiteral("<missing>");
    }

    TempAppData app;
    ScopedManualClock clock;
    RecordingSound sound;
    QWidget host;
};

// Writes a language file into the data folder: a header line, then text
// number n on line n + 1 as "n<TAB>text" (numbers not given stay empty).
inline void writeLanguageFile(const QString &file, const QMap<int, QString> &texts)
{
    QStringList lines{QStringLiteral("ZVT LANGUAGE FILE")};
    const int last = texts.isEmpty() ? 0 : texts.lastKey();
    for (int n = 1; n <= last; ++n)
        lines << QString::number(n) + QLatin1Char('\t') + texts.value(n);
    QDir().mkpath(zvt::dataFolder());
    QVERIFY(zvt::writeTextLines(zvt::dataPath(file), lines));
}

inline void pointerEnters(QWidget *w)
{
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(w, &e);
}

inline void pointerLeaves(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

template <typename T>
T *control(zvt::Screen *s, const QString &name)
{
    return s ? s->findChild<T *>(name) : nullptr;
}
}
