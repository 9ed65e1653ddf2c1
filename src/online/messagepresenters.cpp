#include "online/messagepresenters.h"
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
    setFatalHandler([](const QString &title, const QString &message) {
        if (widgetsRunning())
            QMessageBox::critical(nullptr, title, message);
        exitWithMessage(title, message);
    });
}
}
