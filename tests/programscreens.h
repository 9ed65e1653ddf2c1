#pragma once
// The program's screens as at its start-up, for one test: a fresh data
// folder with the shipped English texts, a host window of 1024 x 768, every
// screen registered, no question or message asked unless the test says so.
// Gone again (screens closed, presenters back) when the test ends.
#include "app.h"
#include "shell/format.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/screenmanager.h"
#include "testsupport.h"

#include <QWidget>

namespace zvttest {
class ProgramScreens {
public:
    ProgramScreens()
    {
        app.installShippedLanguage();
        zvt::configform().setupdata[11] = "2";
        zvt::loadlanguage();
        host.resize(1024, 768);
        host.show();
        zvt::screens().setHost(&host);
        zvt::screens().setScreenSize(1024, 768);
        zvt::registerAllScreens();
        zvt::setQuestionPresenter({});
        zvt::setErrorPresenter({});
    }
    ~ProgramScreens()
    {
        zvt::screens().reset();
        zvt::setQuestionPresenter({});
        zvt::setErrorPresenter({});
    }
    ProgramScreens(const ProgramScreens &) = delete;
    ProgramScreens &operator=(const ProgramScreens &) = delete;

    TempAppData app;
    QWidget host;
};
}
