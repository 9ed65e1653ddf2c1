#include "app.h"
#include "programsession.h"
#include "shell/screenmanager.h"
#include "shell/startscreen.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZVT"));

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    zvt::StartScreen *start = zvt::startProgram(QApplication::arguments(), screen.width(), screen.height());
    // The screens lie in the start window; unless "/PROGRAMMED" is given
    // they stay in front of other programs' windows.
    if (!zvt::screens().programmed())
        start->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    start->showFullScreen();
    start->Timer0.start();
    const int rc = QApplication::exec();
    delete start;
    zvt::endRaceSession(); // what waits is written before the program ends
    return rc;
}
