#include "online/messagepresenters.h"
#include "online/askscreen.h"
#include "shell/fatalerror.h"
#include "shell/format.h"
#include "shell/screenmanager.h"

#include <QApplication>
#include <QMessageBox>

namespace zvt {
namespace {
bool widgetsRunning()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}
}

void installMessagePresenters()
{
    setErrorPresenter([] {
        const QString name = QStringLiteral("infoshow");
        if (!widgetsRunning() || !screens().isRegistered(name))
            return false;
        screens().showModal(name);
        return true;
    });
    setQuestionPresenter([](bool *answer) {
        const QString name = QStringLiteral("askshow");
        if (!widgetsRunning() || !screens().isRegistered(name))
            return false;
        auto *ask = qobject_cast<AskScreen *>(screens().lookup(name));
        if (!ask)
            return false;
        if (ask->isVisible())
            return false; // one question at a time
        bool given = false;
        // Read when it closes: the screen is gone once the wait returns.
        QObject::connect(ask, &Screen::closed, ask, [ask, answer, &given] {
            *answer = ask->answer();
            given = true;
        });
        screens().showModal(name);
        if (!given)
            *answer = false;
        return true;
    });
    setFatalHandler([](const QString &title, const QString &message) {
        if (widgetsRunning())
            QMessageBox::critical(nullptr, title, message);
        exitWithMessage(title, message);
    });
}
}
