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
        *answer = false; // a question not answered is a no
        const QString name = QStringLiteral("askshow");
        if (!widgetsRunning() || !screens().isRegistered(name))
            return false;
        auto *ask = qobject_cast<AskScreen *>(screens().lookup(name));
        if (!ask)
            return false;
        // One question at a time: a second one while the first is open is
        // not asked, and nobody said yes to it.
        if (!ask->isHidden() && !ask->isClosing())
            return true;
        bool given = false;
        // Read when it closes: the screen is gone once the wait returns. Only
        // the answer of this question counts, whatever ended the wait.
        const QMetaObject::Connection reading = QObject::connect(ask, &Screen::closed, ask, [ask, answer, &given] {
            *answer = ask->answer();
            given = true;
        });
        screens().showModal(name);
        QObject::disconnect(reading);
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
